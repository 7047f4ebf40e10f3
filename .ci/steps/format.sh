#!/usr/bin/env bash
# Fails when a C++ source of ours is not formatted the way .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/../.."

mapfile -d '' sources < <(find src tests bench tools -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 2>/dev/null | sort -z)
[ ${#sources[@]} -eq 0 ] && exit 0

unformatted=()
for source in "${sources[@]}"; do
    if ! clang-format --dry-run --Werror "$source" >/dev/null 2>&1; then
        unformatted+=("$source")
    fi
done
if [ ${#unformatted[@]} -ne 0 ]; then
    echo "Not formatted with clang-format (run clang-format -i on them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "All ${#sources[@]} C++ sources are formatted."
