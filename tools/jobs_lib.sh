# How many compile jobs a build runs: one per core, as far as the memory available carries them. A
# batch of this code takes up to about 1.4 GB to compile, so a laptop with 8 GB and 8 cores that built
# with a job per core had the kernel kill a compiler half-way. Sourced by the build scripts.
#   TOLVREN_JOBS=<n>   chooses the number instead
#   build_jobs         sets `jobs` and says how it was chosen
#   build_or_advise <what to run again> <cmake --build arguments...>
#                      builds; a failed build ends the script with the advice for a killed compiler

# Memory a compile job may take, in kB.
build_job_kb=$((1536 * 1024))

# The kB of memory this process may still take: the machine's available memory, or less when a control
# group (a container, a `systemd-run --scope -p MemoryMax=...`) limits it. Page cache the group may
# drop counts as free, as it does in the machine's figure.
memory_available_kb() {
  local kb
  kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
  local id controllers path dir limit usage reclaimable free
  while IFS=: read -r id controllers path; do
    if [ -z "$controllers" ] && [ -f /sys/fs/cgroup/cgroup.controllers ]; then
      dir="/sys/fs/cgroup$path"
      while [[ "$dir" == /sys/fs/cgroup* ]]; do
        limit=$(cat "$dir/memory.max" 2>/dev/null || echo max)
        if [[ "$limit" =~ ^[0-9]+$ ]]; then
          usage=$(cat "$dir/memory.current" 2>/dev/null || echo 0)
          reclaimable=$(awk '$1 == "inactive_file" { print $2 }' "$dir/memory.stat" 2>/dev/null)
          free=$(( (limit - usage + ${reclaimable:-0}) / 1024 ))
          [ "$free" -ge "$kb" ] || kb=$free
        fi
        [ "$dir" != /sys/fs/cgroup ] || break
        dir="$(dirname "$dir")"
      done
    elif [[ ",$controllers," == *,memory,* ]]; then
      dir="/sys/fs/cgroup/memory$path"
      while [[ "$dir" == /sys/fs/cgroup/memory* ]]; do
        limit=$(cat "$dir/memory.limit_in_bytes" 2>/dev/null || echo 0)
        # No limit reads as a number near 2^63.
        if [ "$limit" -gt 0 ] && [ "$limit" -lt $((1 << 60)) ]; then
          usage=$(cat "$dir/memory.usage_in_bytes" 2>/dev/null || echo 0)
          reclaimable=$(awk '$1 == "total_inactive_file" { print $2 }' "$dir/memory.stat" 2>/dev/null)
          free=$(( (limit - usage + ${reclaimable:-0}) / 1024 ))
          [ "$free" -ge "$kb" ] || kb=$free
        fi
        [ "$dir" != /sys/fs/cgroup/memory ] || break
        dir="$(dirname "$dir")"
      done
    fi
  done </proc/self/cgroup
  echo $(( kb > 0 ? kb : 0 ))
}

build_jobs() {
  local cores kb
  cores=$(nproc)
  if [ -n "${TOLVREN_JOBS:-}" ]; then
    jobs="$TOLVREN_JOBS"
    echo "Building with $jobs job$([ "$jobs" = 1 ] || echo s) (TOLVREN_JOBS; $cores cores here)"
    return
  fi
  kb=$(memory_available_kb)
  jobs=$(( kb / build_job_kb ))
  [ "$jobs" -le "$cores" ] || jobs=$cores
  [ "$jobs" -ge 1 ] || jobs=1
  echo "Building with $jobs job$([ "$jobs" = 1 ] || echo s): $cores cores, $(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1048576 }') GB" \
    "of memory available, about 1.5 GB a job (TOLVREN_JOBS=<n> chooses another number)"
}

# How many of the test executables' batches compile at once (`heavy_jobs`): each takes up to about 3.4 GB
# in the test command's batches of 64, so two of them beside a layer's batch (1.9 GB) filled a 7 GB machine.
# What is left after one ordinary job carries them; at least one, at most `jobs`. Call after build_jobs.
heavy_job_kb=$((3584 * 1024))
build_heavy_jobs() {
  local kb
  kb=$(memory_available_kb)
  heavy_jobs=$(( (kb - build_job_kb) / heavy_job_kb ))
  [ "$heavy_jobs" -le "$jobs" ] || heavy_jobs=$jobs
  [ "$heavy_jobs" -ge 1 ] || heavy_jobs=1
}

build_or_advise() {
  local again="$1"
  shift
  cmake --build "$@" && return
  local fewer=$(( jobs / 2 ))
  [ "$fewer" -ge 1 ] || fewer=1
  echo "The build failed. A compiler the kernel stopped for want of memory ends with exit status 137" \
    "(\"Killed\", \"signal 9\" or \"signal terminated program\" above): build with fewer jobs," \
    "e.g. TOLVREN_JOBS=$fewer $again" >&2
  exit 1
}
