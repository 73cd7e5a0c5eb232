#!/usr/bin/env bash
# Fails when an include in src/ names a folder above its own. The layers, lowest first:
#   host → platform → ui → world → transport → simulation → game / editors → shell
# (game and editors sit side by side and include neither each other). No include may point up: a
# lower layer reaches a higher one through a seam the higher one fills.
set -uo pipefail
cd "$(dirname "$0")/.."
layers=(host platform ui world transport simulation game editors shell)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
    folder=${layers[i]}
    [ -d "src/$folder" ] || continue
    above=()
    for ((j = i + 1; j < ${#layers[@]}; j++)); do above+=("${layers[j]}"); done
    [ "$folder" = editors ] && above=(shell game)
    [ ${#above[@]} -eq 0 ] && continue
    pattern="#include \"($(IFS='|'; echo "${above[*]}"))/"
    if grep -rnE "$pattern" "src/$folder"; then
        status=1
    fi
done
# A relative include would slip past the check above.
if grep -rnE '#include "\.\./' src; then
    status=1
fi
[ $status -eq 0 ] || echo "check-layers: the includes above point up the layers (see STYLE.md)" >&2
exit $status
