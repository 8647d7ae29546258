#!/bin/sh
# The list of the suite's Debian packages, tools/packages.txt, and what is
# made from it: HACKING.md's table of what the tests need (a row for each
# run of lines that need them for the same thing, sets build, hosts, web
# and ci), the Build-Depends of packaging/debian/control (the sets build,
# hosts and web, these two under their build profiles; a condition on
# another package's version as an alternative), and each `need COMMAND
# PACKAGE` line of the suite's scripts, which must name a listed package.
# Where one differs, it prints what the list makes, to paste.
#
# usage: tests/packages.sh SOURCE_DIR
set -u
src=$1
list=$src/tools/packages.txt
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
status=0
fail() { echo "FAIL: $*"; status=1; }

# The list's lines: NAME SET CONDITION WHAT, tab-separated.
awk '$1 !~ /^#/ && NF >= 3 {
    set = $2; cond = ""
    if (i = index(set, ":")) { cond = substr(set, i + 1); set = substr(set, 1, i - 1) }
    what = $0; sub(/^[^ ]+ +[^ ]+ +/, "", what)
    print $1 "\t" set "\t" cond "\t" what
}' "$list" > "$work/list"
[ -s "$work/list" ] || fail "tools/packages.txt lists nothing"
awk -F '\t' '$2 !~ /^(build|hosts|web|ci|system)$/ { print "FAIL: tools/packages.txt: " $1 " in no set of its (" $2 ")" }
    $3 != "" && $3 !~ /^(cmd=[^ ]+|[a-z0-9.+-]+(<|>=)[0-9][^ ]*)$/ { print "FAIL: tools/packages.txt: " $1 "'"'"'s condition " $3 }
    seen[$1]++ { print "FAIL: tools/packages.txt: " $1 " twice" }' "$work/list" > "$work/bad"
[ -s "$work/bad" ] && { cat "$work/bad"; status=1; }

# HACKING.md's table.
awk -F '\t' '
    $2 == "system" { next }
    $4 != what { if (row != "") print "| `" row "` | " what " |"; row = $1; what = $4; next }
    { row = row " " $1 }
    END { print "| `" row "` | " what " |" }' "$work/list" > "$work/table"
{ echo '| packages | for |'; echo '|---|---|'; cat "$work/table"; } > "$work/want"
awk '/^\| packages \| for \|$/ { on = 1 } on && !/^\|/ { exit } on' "$src/HACKING.md" > "$work/got"
cmp -s "$work/want" "$work/got" ||
    { diff "$work/want" "$work/got"; fail "HACKING.md's table of packages is not that of tools/packages.txt, which is:"; cat "$work/want"; }

# The Build-Depends.
awk -F '\t' '
    $2 !~ /^(build|hosts|web)$/ { next }
    $1 == "build-essential" { next }  # what every package'"'"'s build may take as given
    {
        name = $1 == "debhelper" ? "debhelper-compat (= 13)" : $1
        if ($3 ~ />=/) { split($3, v, ">="); name = v[1] " (<< " v[2] ") | " name }
        else if ($3 ~ /</) { split($3, v, "<"); name = v[1] " (>= " v[2] ") | " name }
        if ($2 != "build") name = name " <pkg.biascalc." $2 ">"
        line[++n] = " " name
    }
    END { print "Build-Depends:"; for (i = 1; i <= n; i++) print line[i] (i < n ? "," : "") }' "$work/list" > "$work/want"
awk '/^Build-Depends:/ { on = 1; print; next } on && /^ / { print; next } { on = 0 }' \
    "$src/packaging/debian/control" > "$work/got"
cmp -s "$work/want" "$work/got" ||
    { diff "$work/want" "$work/got"; fail "packaging/debian/control's Build-Depends are not those of tools/packages.txt, which are:"; cat "$work/want"; }

# The need lines: in each script that has a need function, every call.
cut -f 1 "$work/list" > "$work/names"
needs=0
for f in "$src"/tools/*.sh "$src"/tests/*.sh "$src"/bench/*.sh "$src"/web/*.sh; do
    [ -f "$f" ] && grep -q '^ *need() *{' "$f" || continue
    grep -n '^[^#]*\bneed [^ ;]* [^ ;]*' "$f" | grep -v 'need() *{' |
        sed 's/^\([0-9]*\):.*\bneed \([^ ;]*\) \([^ ;]*\).*/\1 \3/' > "$work/calls"
    while read -r n package; do
        needs=$((needs + 1))
        grep -qxF "$package" "$work/names" ||
            fail "${f#"$src"/}:$n needs the Debian package $package, which tools/packages.txt does not list"
    done < "$work/calls"
done
[ $needs -gt 0 ] || fail "no need lines found"
[ $status -eq 0 ] && echo "tools/packages.txt: $(wc -l < "$work/list") packages; HACKING.md's table, the Build-Depends and $needs need lines agree"
exit $status
