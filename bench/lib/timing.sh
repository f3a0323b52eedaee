# Shared by the benchmark scripts: wall time of a command, ratios, medians.

# seconds COMMAND...: the wall time it took, output discarded.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN {print e - s}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'; }

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
