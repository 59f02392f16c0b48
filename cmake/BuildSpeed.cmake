# How long a build takes: CI builds the whole tree twice, and on a small machine too.

# CI's builds carry line tables only: enough for the stack of whatever fails there, where full debug
# information costs a quarter of the compile time. On by default where CI=true (cmake/Checks.cmake); a
# developer's build keeps what its build type gives.
option(ZT_LINE_TABLES "Debug information of line tables only (-g1)" ${zt_on_in_ci})
if(ZT_LINE_TABLES AND NOT ZT_ODR_CHECK)  # the check build has none
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

# Programs are linked by lld where it is installed (./zt installs it): a test program links in a fifth of
# the time ld.bfd takes. The link-time optimised check build stays with the GNU linker, whose plugin reads
# GCC's intermediate code.
if(NOT ZT_ODR_CHECK)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ZT_HAVE_LLD)
  if(ZT_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# A unity build (CMAKE_UNITY_BUILD, which the checked builds of CI use) compiles a target's sources a batch
# at a time, their headers parsed once. A source of a batch is included by another file, so GCC takes a
# test fixture in an anonymous namespace for one in a header and warns that the tests derived from it use
# it: not so here.
if(CMAKE_UNITY_BUILD)
  add_compile_options(-Wno-subobject-linkage)
endif()

# Xlib's headers define macros (Bool, Status, None) that Qt's headers must not see, so in a unity build a
# source that includes them, directly or through the tests' X11 helpers, is compiled on its own. Called
# once, at the end of the top folder, for every target of the tree.
function(zt_compile_x11_sources_apart dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      if(NOT path MATCHES "\\.(c|cc|cpp|cxx)$" OR NOT EXISTS ${path})
        continue()
      endif()
      file(STRINGS ${path} x11 REGEX "#include [<\"](X11/|xcb/|WindowManager\\.h|XOtherClient\\.h|XInput\\.h)"
           LIMIT_COUNT 1)
      if(x11)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    zt_compile_x11_sources_apart(${subdir})
  endforeach()
endfunction()
