# The checked builds that CI makes besides the plain one, each a switch of its own (README: "Checked
# builds"). Included before the layers, so that every target is built with them.

# The default of the switches that CI turns on (CI=true), so that ./zt test in CI is a checked build too.
if("$ENV{CI}" STREQUAL "true")
  set(zt_on_in_ci ON)
else()
  set(zt_on_in_ci OFF)
endif()

# A warning fails the build.
option(ZT_WERROR "Treat every warning as an error" ${zt_on_in_ci})
if(ZT_WERROR)
  add_compile_options(-Werror)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer for every program, test and library; an undefined
# behaviour ends the program like a memory fault does. -O0 -g1 keep the build fast (instrumented code
# builds slowly when optimised) and its stacks readable, with lines.
# The run-time settings every test gets are in tests/support/sanitizers.cmake.in.
option(ZT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                      -O0 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# Link-time optimisation, so that the linker sees every definition of a type at once: two different types
# of one name in one program are an error (-Wodr). The build is a check, not a program to run: unoptimised
# and without debug information, which the check does not need. CI builds only the client's program so.
option(ZT_ODR_CHECK "Link with -flto and fail on One Definition Rule violations" OFF)
if(ZT_ODR_CHECK)
  # The objects carry only the intermediate code, and the archiver (gcc-ar) indexes it.
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  add_compile_options(-O0 -g0 -Wodr)
  add_link_options(-O0 -Wodr -Werror=odr)
endif()
