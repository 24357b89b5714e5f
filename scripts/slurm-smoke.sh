#!/usr/bin/env bash
# Brings up a single-node SLURM on this machine (munge, slurmctld and slurmd on 127.0.0.1,
# every file in a temporary folder), runs a small ecosim sweep through it as a job array,
# and checks that its tables equal those of the same sweep run locally. Stops what it
# started. Needs root (the daemons run as root) and the Debian packages slurm-wlm and munge
# (scripts/install-deps.sh installs them). Exits 77, the test suite's "skipped", without them.
# Usage: scripts/slurm-smoke.sh PATH/TO/ecosim-run
set -euo pipefail
runner=$(realpath "${1:?usage: slurm-smoke.sh PATH/TO/ecosim-run}")
if [[ $(id -u) -ne 0 ]]; then
  echo "slurm-smoke: skipped: needs root, the daemons run as root" >&2
  exit 77
fi
for tool in munged slurmctld slurmd sbatch sinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "slurm-smoke: skipped: no $tool; install slurm-wlm and munge (scripts/install-deps.sh)" >&2
    exit 77
  fi
done

work=$(mktemp -d /tmp/ecosim-slurm-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# munge: its own socket, so that a munged of the machine is neither needed nor disturbed.
mkdir -p "$work/munge"
chmod 700 "$work/munge"
key=/etc/munge/munge.key
if [[ ! -s $key ]]; then
  key=$work/munge/munge.key
  dd if=/dev/urandom of="$key" bs=1 count=1024 status=none
  chmod 400 "$key"
fi
munged --foreground --force --key-file="$key" --socket="$work/munge/munge.socket" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munge/munged.log" \
  --seed-file="$work/munge/munged.seed" >"$work/munged.out" 2>&1 &
pids+=($!)

host=$(hostname -s)
ports_base=$((20000 + RANDOM % 20000))
cpus=$(nproc)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<CONF
ClusterName=ecosim-smoke
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ports_base
SlurmdPort=$((ports_base + 1))
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/munge.socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=smoke Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf

for ((i = 0; i < 50; i++)); do [[ -S $work/munge/munge.socket ]] && break; sleep 0.1; done
slurmctld -D -i >"$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D >"$work/slurmd.out" 2>&1 &
pids+=($!)
for ((i = 0; i < 100; i++)); do
  sinfo -h -o %T 2>/dev/null | grep -qx idle && break
  sleep 0.2
done
sinfo -h -o %T | grep -qx idle || {
  echo "slurm-smoke: the node did not come up" >&2
  tail -n 20 "$work"/*.out >&2
  exit 1
}

sweep=(-a e-greedy,mc-off-rs -s 1-2)
"$runner" sweep "${sweep[@]}" -o "$work/job array" --emit -q -- --ticks 300
if ! sbatch --wait --quiet "$work/job array/sweep.slurm"; then
  echo "slurm-smoke: the job array failed" >&2
  tail -n 20 "$work/job array"/slurm-*.out "$work"/*.out >&2
  exit 1
fi
"$runner" sweep "${sweep[@]}" -o "$work/local" -q -- --ticks 300
for out in "job array" local; do "$runner" collect "$work/$out" 2>/dev/null; done
for table in episodes summary curves; do
  if ! diff <(grep -v '^# collected' "$work/job array/$table.csv") <(grep -v '^# collected' "$work/local/$table.csv") >&2; then
    echo "slurm-smoke: $table.csv of the job array differs from the local sweep's" >&2
    exit 1
  fi
done
# The tasks' output lands in the folder, whose name holds a space.
logs=$(find "$work/job array" -maxdepth 1 -name 'slurm-*.out' | wc -l)
if [[ $logs -ne 4 ]]; then
  echo "slurm-smoke: $logs task logs in the output folder, not 4" >&2
  exit 1
fi
runs=$(find "$work/job array" -mindepth 2 -maxdepth 2 -name run.json | wc -l)
echo "slurm-smoke: $runs runs as a SLURM job array gave the same tables as the local sweep"
