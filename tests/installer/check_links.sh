#!/usr/bin/env bash
# Every link of every Markdown file below ROOT resolves inside ROOT: the file exists there and,
# for a link with #anchor, the file has a heading of that anchor (GitHub's form: lower case,
# punctuation dropped, spaces as hyphens). Web addresses are not followed. Prints each broken link.
#   check_links.sh ROOT
set -uo pipefail
root="$(cd "$1" && pwd -P)"
status=0
anchors() {  # FILE: the anchor of each heading, one a line
    sed -n 's/^#\{1,6\} \{1,\}//p' "$1" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}
while IFS= read -r -d '' md; do
    dir="$(dirname "$md")"
    while IFS= read -r link; do
        case "$link" in http://*|https://*|mailto:*) continue ;; esac
        file="${link%%#*}"
        anchor=""
        [[ "$link" == *"#"* ]] && anchor="${link#*#}"
        target="$md"
        [ -n "$file" ] && target="$dir/$file"
        resolved="$(realpath -m "$target")"
        if [[ "$resolved" != "$root"/* ]] || [ ! -e "$resolved" ]; then
            echo "${md#$root/}: $link: no such file in the kit"
            status=1
        elif [ -n "$anchor" ] && ! anchors "$resolved" | grep -xF -- "$anchor" >/dev/null; then
            echo "${md#$root/}: $link: no such heading"
            status=1
        fi
    done < <(grep -o '\](\([^)]*\))' "$md" | sed 's/^](//; s/)$//')
done < <(find "$root" -name '*.md' -print0)
exit "$status"
