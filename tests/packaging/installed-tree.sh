# Sourced by the install and package tests: checks one installed tree, as cmake --install or a package
# lays it out under a root folder.
#   check_installed_tree <root> <prefix> <configuration folder> [all|workstation|server]
# Every file where the desktop, systemd and the programs look for it, with its mode, and nothing else: a
# test or benchmark that gets installed is an unexpected file. "workstation" is the client's part alone
# (its package), "server" the service's; "all" (the default) both, as cmake --install lays them out.

fail() { echo "FAIL: $*"; exit 1; }

icon_sizes=(16 22 24 32 48 64 128)

# The width and height of a PNG, from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

check_installed_tree() {
  local root=$1 prefix=${2#/} conf=${3#/} part=${4:-all}
  local programs=() libraries=() data=() links=() size
  if [ "$part" != server ]; then
    programs+=("$prefix/bin/zentary")
    libraries+=("$prefix/lib/zentary/libidlesens.so")
    data+=("$prefix/share/applications/zentary.desktop" "$prefix/share/zentary/help/index.html")
    for size in "${icon_sizes[@]}"; do data+=("$prefix/share/icons/hicolor/${size}x${size}/apps/zentary.png"); done
  fi
  if [ "$part" != workstation ]; then
    programs+=("$prefix/libexec/zentary/ztsvcctl" "$prefix/libexec/zentary/ztserver")
    data+=("$prefix/lib/systemd/system/ZentaryServer.service" "$prefix/lib/sysusers.d/zentary.conf" "$conf/ztserver.conf")
    links+=("$prefix/libexec/zentary/ztserver.conf")
  fi

  local f mode
  for f in "${programs[@]}" "${libraries[@]}" "${data[@]}"; do
    [ -f "$root/$f" ] && [ ! -L "$root/$f" ] || fail "/$f is not installed"
    mode=$(stat -c %a "$root/$f")
    # Programs runnable by all; the library (as Debian installs libraries) and the data not executable.
    case " ${programs[*]} " in
      *" $f "*) (( (8#$mode & 8#111) == 8#111 )) || fail "/$f has mode $mode, not runnable by all" ;;
      *) (( (8#$mode & 8#111) == 0 )) || fail "/$f has mode $mode, executable" ;;
    esac
    (( (8#$mode & 8#444) == 8#444 )) || fail "/$f has mode $mode, not readable by all"
    (( (8#$mode & 8#022) == 0 )) || fail "/$f has mode $mode, writable by others"
  done
  for f in "${programs[@]}" "${libraries[@]}"; do
    head -c4 "$root/$f" | grep -q $'^\x7fELF' || fail "/$f is not an ELF file"
  done
  for f in "${links[@]}"; do
    [ "$(readlink "$root/$f")" = "/$conf/ztserver.conf" ] || fail "/$f does not link to /$conf/ztserver.conf"
  done

  if [ "$part" != workstation ]; then
    # The unit starts the installed service, by the prefix of this install.
    local unit=$root/$prefix/lib/systemd/system/ZentaryServer.service
    grep -qx "ExecStart=/$prefix/libexec/zentary/ztsvcctl" "$unit" ||
      fail "the unit does not start /$prefix/libexec/zentary/ztsvcctl: $(grep ExecStart "$unit")"
    grep -q '^u zentary ' "$root/$prefix/lib/sysusers.d/zentary.conf" || fail "the sysusers file makes no user zentary"
  fi
  if [ "$part" != server ]; then
    local entry=$root/$prefix/share/applications/zentary.desktop
    grep -qx 'Exec=zentary' "$entry" || fail "the desktop entry does not start zentary"
    grep -qx 'Icon=zentary' "$entry" || fail "the desktop entry names no icon zentary"
    for size in "${icon_sizes[@]}"; do
      f="$prefix/share/icons/hicolor/${size}x${size}/apps/zentary.png"
      [ "$(png_size "$root/$f")" = "${size}x${size}" ] || fail "/$f is $(png_size "$root/$f"), not ${size}x${size}"
    done
  fi

  # Nothing else: no test, benchmark or build-tree file, and nothing of the other part.
  local expected
  expected=$(printf '%s\n' "${programs[@]}" "${libraries[@]}" "${data[@]}" "${links[@]}" | sort)
  local found
  found=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
  local extra
  extra=$(comm -13 <(echo "$expected") <(echo "$found"))
  [ -z "$extra" ] || fail "unexpected files installed: $(echo $extra)"
}
