#!/bin/sh
# Makes the Japanese locale of the tests in DIR with this machine's
# localedef (natively and under qemu a Shift_JIS one: localedef warns that
# Shift_JIS is not ASCII-compatible and exits 1, but makes it), and a gconv
# configuration that tells the ARM64 C library in one line that SJIS is
# SHIFT_JIS.  Skipped where the locale sources are not installed.
#
# usage: tests/locale.sh DIR LOCALE CHARMAP
set -u
dir=$1 locale=$2 charmap=$3
mkdir -p "$dir/gconv" && echo 'alias SHIFT_JIS// SJIS//' > "$dir/gconv/gconv-modules" || exit 1
rm -rf "${dir:?}/$locale"
localedef -c -i ja_JP -f "$charmap" "$dir/$locale" 2>/dev/null
[ -f "$dir/$locale/LC_CTYPE" ] && exit 0
if [ ! -e /usr/share/i18n/locales/ja_JP ]; then
    echo "SKIP: the tests' Japanese locale needs the ja_JP locale source (Debian package locales)"
    exit 77
fi
echo "localedef could not make $locale from ja_JP and $charmap in $dir"
exit 1
