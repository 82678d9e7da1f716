#!/usr/bin/env bash
# The engine's folders stand on each other in one order, each on those before it:
#   io (lines, files, records, text) < search (the exact search and its rows)
#   < transition (a transition's physics, the charge cases) < chemistry (formulas,
#   losses) < spectrum (the spectra, their readers and what is read from them)
# A file of a folder includes its own folder's headers or those of a folder before it,
# always by folder ("io/LineReader.h"), never a later folder's.
#   core_layers.sh SOURCE_DIR
set -u
cd "$1" || exit 1
layers=(io search transition chemistry spectrum)
level() {
  local i
  for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && echo "$i" && return; done
  echo -1
}
failed=0
for file in core/*/*.h core/*/*.cpp; do
  folder=$(basename "$(dirname "$file")")
  own=$(level "$folder")
  if ((own < 0)); then
    echo "FAIL: $file is in a folder of no layer"
    failed=1
    continue
  fi
  while IFS= read -r included; do
    part=${included%%/*}
    if [[ $included != */* ]]; then
      # Only the string library below the engine is included without a folder.
      [[ -f strman/$included ]] && continue
      echo "FAIL: $file includes \"$included\" without its folder"
      failed=1
      continue
    fi
    other=$(level "$part")
    if ((other < 0 || other > own)); then
      echo "FAIL: $file ($folder) includes \"$included\", from a folder that stands on it"
      failed=1
    fi
  done < <(sed -n 's/^\s*#\s*include\s*"\([^"]*\)".*/\1/p' "$file")
done
((failed == 0)) || exit 1
echo "core's folders include only their own and earlier folders: ${layers[*]}"
