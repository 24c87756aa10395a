#!/usr/bin/env bash
# The Debian package, checked the way a distribution would: usage
#   check_package.sh build|contents|lintian|run BUILD_DIR PACKAGE_DIR SOURCE_DIR
# "build" makes the package from the built tree into PACKAGE_DIR; the other steps check
# that package. Exits 77 (skipped) when a tool or the package is missing.
set -euo pipefail
step="$1" build="$2" out="$3" source="$4"

require() {
  for tool in "$@"; do
    command -v "$tool" > /dev/null ||
      { echo "SKIPPED: $tool is not installed (bash scripts/setup.sh --tests installs it)"; exit 77; }
  done
}
fail() { echo "FAILED: $*"; exit 1; }

find_package() {
  local debs=("$out"/tessarin_*.deb)
  [ -f "${debs[0]}" ] || { echo "SKIPPED: no package was built in $out"; exit 77; }
  deb="${debs[0]}"
}

extract() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  dpkg-deb -x "$1" "$work"
}

id=org.tessarin.Tessarin
expected_files=(
  ./usr/bin/tessarin
  ./usr/share/applications/$id.desktop
  ./usr/share/mime/packages/$id.xml
  ./usr/share/metainfo/$id.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/$id.svg
  ./usr/share/man/man1/tessarin.1.gz
  ./usr/share/man/en/man1/tessarin.1.gz
  ./usr/share/doc/tessarin/copyright
  ./usr/share/doc/tessarin/changelog.gz
)
for size in 16 32 48 64 128 256; do
  expected_files+=(./usr/share/icons/hicolor/${size}x${size}/apps/$id.png)
done

check_contents() {
  local deb="$1" listing
  listing="$(dpkg-deb -c "$deb")"
  for path in "${expected_files[@]}"; do
    grep -q " $path\$" <<< "$listing" || fail "$path is missing from the package"
  done
  grep -q '^-rwxr-xr-x root/root .* \./usr/bin/tessarin$' <<< "$listing" ||
    fail "the program is not an executable owned by root"
  # Everything else belongs to root too, folders 755, files 644, and nothing lies
  # outside /usr.
  local odd
  odd="$(grep -v ' \./usr/bin/tessarin$' <<< "$listing" |
         grep -Ev '^(drwxr-xr-x|-rw-r--r--) root/root ' || true)"
  [ -z "$odd" ] || fail "wrong owner or mode: $odd"
  odd="$(grep -Ev ' \./(usr/.*)?$' <<< "$listing" || true)"
  [ -z "$odd" ] || fail "installed outside /usr: $odd"

  local depends version
  depends="$(dpkg-deb -f "$deb" Depends)"
  for dependency in libqt6widgets6 libqt6svg6 libqt6charts6 qt6-translations-l10n; do
    grep -q "$dependency" <<< "$depends" || fail "Depends lacks $dependency: $depends"
  done
  for field in Section Priority Maintainer Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the control field $field is empty"
  done
  version="$(dpkg-deb -f "$deb" Version)"

  extract "$deb"
  local changelog_version
  changelog_version="$(zcat "$work/usr/share/doc/tessarin/changelog.gz" | dpkg-parsechangelog -l - -S Version)"
  [ "$changelog_version" = "$version" ] ||
    fail "the changelog names version $changelog_version, the package $version"
  desktop-file-validate "$work/usr/share/applications/$id.desktop"
  appstreamcli validate --no-net "$work/usr/share/metainfo/$id.metainfo.xml"
  for page in usr/share/man/man1/tessarin.1.gz usr/share/man/en/man1/tessarin.1.gz; do
    local warnings
    warnings="$(MANWIDTH=80 man --warnings -l "$work/$page" 2>&1 > /dev/null)"
    [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
  done
}

# The extracted program must start on its own: as a script would call it, without any
# display.
check_program_runs() {
  local deb="$1" program version answer help
  version="$(dpkg-deb -f "$deb" Version)"
  extract "$deb"
  program="$work/usr/bin/tessarin"
  run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config" \
      timeout 20 "$program" "$@"
  }
  answer="$(run --version)" || fail "the packaged program does not answer --version"
  grep -qF "$version" <<< "$answer" || fail "--version does not name version $version: $answer"
  help="$(run --help)" || fail "the packaged program does not answer --help"
  if grep -q -- '--export' <<< "$help"; then
    run --export txt "$source/examples/sammlung.tsl" "$work/sammlung.txt" ||
      fail "the packaged program could not export the sample collection"
    grep -q 'Casablanca' "$work/sammlung.txt" && grep -q 'Monkey Island' "$work/sammlung.txt" ||
      fail "the text export of the sample collection lacks its films or games"
  fi
}

case "$step" in
  build)
    require cpack dpkg-deb dpkg-shlibdeps file
    rm -rf "$out"
    mkdir -p "$out"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 ||
      { cat "$out/cpack.log"; fail "cpack could not build the package"; }
    find_package
    echo "built $deb"
    ;;
  contents)
    require dpkg-deb dpkg-parsechangelog desktop-file-validate appstreamcli man
    find_package
    check_contents "$deb"
    echo "package contents ok"
    ;;
  lintian)
    require lintian
    find_package
    lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"
    echo "lintian ok"
    ;;
  run)
    require dpkg-deb timeout
    find_package
    check_program_runs "$deb"
    echo "the packaged program runs"
    ;;
  *)
    fail "unknown step $step"
    ;;
esac
