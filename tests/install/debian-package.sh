#!/usr/bin/env bash
# Makes the Debian package of the build with CPack in a scratch folder and checks its
# contents and control fields, that lintian finds nothing to say, and that the installed
# documents' links lead to installed files.
# Usage: debian-package.sh BUILD_DIR VERSION WITH_WINDOW(0|1) [PYTHON_PACKAGE_DIR PYTHON]
set -euo pipefail
build_dir=${1:?usage: debian-package.sh BUILD_DIR VERSION WITH_WINDOW [PYTHON_PACKAGE_DIR PYTHON]}
version=${2:?}
with_window=${3:?}
python_package=${4:-}
python=${5:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/ecosim-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "debian-package: $*" >&2
  exit 1
}

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
packages=("$work"/ecosim_*.deb)
[[ -f ${packages[0]} ]] || fail "cpack made no ecosim_*.deb"
deb=${packages[0]}

dpkg-deb --contents "$deb" >"$work/contents"
expected=(usr/bin/ecosim-run usr/share/man/man1/ecosim-run.1.gz usr/share/doc/ecosim/user-guide.md
  usr/share/doc/ecosim/experiments.md usr/share/doc/ecosim/copyright usr/share/doc/ecosim/changelog.gz)
if ((with_window)); then
  expected+=(usr/bin/ecosim usr/bin/ecosim-plot usr/share/man/man1/ecosim.1.gz
    usr/share/man/man1/ecosim-plot.1.gz
    usr/share/applications/ecosim.desktop usr/share/icons/hicolor/scalable/apps/ecosim.svg)
fi
if [[ -n $python_package ]]; then
  expected+=("usr/$python_package/__init__.py" usr/share/doc/ecosim/python.md)
  grep -q " \./usr/$python_package/_ecosim[^/]*\.so\$" "$work/contents" ||
    { cat "$work/contents" >&2; fail "the package lacks the compiled module in /usr/$python_package"; }
fi
for file in "${expected[@]}"; do
  grep -q " \./$file\$" "$work/contents" || { cat "$work/contents" >&2; fail "the package lacks /$file"; }
done

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == ecosim ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), not $version"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
depends=$(field Depends)
for library in libc6 libstdc++6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
if ((with_window)); then
  for library in libqt6widgets6 libqt6charts6; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
  done
fi
if [[ -n $python_package ]]; then
  recommends=$(field Recommends)
  for package in python3-numpy python3-pandas; do
    [[ $recommends == *"$package"* ]] || fail "Recommends lacks $package: $recommends"
  done
fi

# Lintian, from Debian (scripts/install-deps.sh): no error and no warning.
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds fault with the package"; }
if grep -E '^[EW]: ' "$work/lintian.log" >&2; then fail "lintian reports errors or warnings"; fi

# The installed documents: every relative link names a file that the package installs too,
# and the changelog's version is the package's.
root=$work/root
dpkg-deb -x "$deb" "$root"
docs=$root/usr/share/doc/ecosim
for document in "$docs"/*.md; do
  while read -r target; do
    target=${target%%#*}
    [[ -z $target || $target == *://* ]] && continue
    [[ -e $docs/$target ]] || fail "$(basename "$document") links to $target, which is not installed"
  done < <(grep -o '](\([^)]*\))' "$document" | sed 's/^](//; s/)$//')
done
[[ $(zcat "$docs/changelog.gz" | head -n 1) == "ecosim ($version) "* ]] ||
  fail "the changelog does not start with version $version"
# The packaged Python module imports from where the package puts it.
if [[ -n $python_package ]]; then
  (cd "$work" && PYTHONPATH="$root/usr/${python_package%/ecosim}" "$python" -c \
    'import ecosim, sys; sys.exit(not ecosim.__file__.startswith(sys.argv[1]))' "$root/") ||
    fail "the packaged Python module does not import from /usr/${python_package%/ecosim}"
fi
echo "debian-package: $(basename "$deb"): Depends: $depends; lintian is silent"
