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

# wall_and_cpu COMMAND...: "WALL CPU", the wall time and the processor time
# (user and system) of the command and everything it waited for, output
# discarded.
wall_and_cpu() {
    local start end
    start=$(date +%s.%N)
    local cpu
    cpu=$( ("$@" >/dev/null 2>&1; times) | awk 'NR == 2 {
        split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v c="$cpu" 'BEGIN {print e - s, c}'
}
