#!/usr/bin/python3
"""World.step(n) of the Python module against ecosim-run making the same run, side by side.

Usage: /usr/bin/python3 bench/python-step.py BUILD_DIR [--ticks N] [--repeats R]
           [--instructions] [--jemalloc] [ALGORITHM...]

For each algorithm (default: every built-in one) the standard world from seed 1 runs N main ticks
(default 20000), records on, once by ecosim-run and once by World(...).step(N) in a fresh
interpreter, alternating, R times (default 5). What is compared is the ticks alone, record
writing included, without either's start: the processor time of the step call, and that
of ecosim-run less that of the same command with --ticks 0; wall times likewise
(ecosim-run's own seconds=). Each figure is the best of the repeats: on a shared machine
a run is only ever slowed by the others. The two runs' records must be identical.

With --instructions, the two runs are also counted by valgrind's callgrind: the
instructions executed inside the tick loop (ecosim::RunTicks and all it calls), a figure
that other work on the machine does not change (it leaves out the caches' misses).
ecosim-run links jemalloc; the interpreter allocates with the C library's malloc. With
--jemalloc the interpreter runs with jemalloc preloaded, set as ecosim-run sets it, which
shows how much of a difference is the allocator's.
"""

import argparse
import filecmp
import os
import resource
import subprocess
import sys
import tempfile


STEP = """
import sys, time, ecosim
world = ecosim.World(sys.argv[1], seed=1, records=sys.argv[3])
wall, cpu = time.perf_counter(), time.process_time()
world.step(int(sys.argv[2]))
print(time.perf_counter() - wall, time.process_time() - cpu)
"""


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_runner(runner, algorithm, ticks, folder):
    """(wall, processor) seconds of an ecosim-run run."""
    before = children_cpu()
    out = subprocess.run([runner, "-a", algorithm, "-s", "1", "-t", str(ticks), "-d", folder],
                         check=True, capture_output=True, text=True).stdout
    cpu = children_cpu() - before
    wall = float(out.split("seconds=")[1].split()[0])
    return wall, cpu


JEMALLOC = {"LD_PRELOAD": "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2",
            "MALLOC_CONF": "thp:always,metadata_thp:always"}


def step_environment(build, jemalloc):
    env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
    return dict(env, **JEMALLOC) if jemalloc else env


def run_step(build, algorithm, ticks, folder, jemalloc):
    env = step_environment(build, jemalloc)
    out = subprocess.run([sys.executable, "-c", STEP, algorithm, str(ticks), folder], env=env,
                         check=True, capture_output=True, text=True).stdout
    wall, cpu = map(float, out.split())
    return wall, cpu


def loop_instructions(command, env=None):
    """Instructions executed inside the tick loop by a command, as callgrind counts them."""
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                           "--collect-atstart=no", "--toggle-collect=ecosim::RunTicks*",
                           *command], env=env, check=True, capture_output=True, text=True)
    return int(done.stderr.split("Collected : ")[1].split()[0])


def count_instructions(build, algorithm, ticks, work, jemalloc):
    runner = os.path.join(build, "runner", "ecosim-run")
    os.makedirs(os.path.join(work, "count-run"), exist_ok=True)
    os.makedirs(os.path.join(work, "count-step"), exist_ok=True)
    run = loop_instructions([runner, "-a", algorithm, "-s", "1", "-t", str(ticks), "-d",
                             os.path.join(work, "count-run")])
    env = step_environment(build, jemalloc)
    step = loop_instructions([sys.executable, "-c", STEP, algorithm, str(ticks),
                              os.path.join(work, "count-step")], env)
    return run, step


def same_records(a, b):
    names = sorted(os.listdir(a))
    return names == sorted(os.listdir(b)) and not filecmp.cmpfiles(a, b, names, shallow=False)[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--ticks", type=int, default=20000)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--instructions", action="store_true")
    parser.add_argument("--jemalloc", action="store_true")
    parser.add_argument("algorithms", nargs="*")
    args = parser.parse_intermixed_args()
    build = os.path.realpath(args.build)
    runner = os.path.join(build, "runner", "ecosim-run")
    if not args.algorithms:
        names = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts",
                             "algorithm-names.sh")
        args.algorithms = subprocess.run([names, runner], check=True, capture_output=True,
                                         text=True).stdout.split()
    allocator = ", the step with jemalloc" if args.jemalloc else ""
    print(f"== standard world, seed 1, {args.ticks} ticks, records on, best of {args.repeats}"
          f"{allocator}")
    print(f"{'algorithm':16} {'run wall s':>10} {'step wall s':>11} {'ratio':>6}"
          f" {'run cpu s':>10} {'step cpu s':>10} {'ratio':>6}  records"
          + (f" {'run instr.':>14} {'step instr.':>14} {'ratio':>6}" if args.instructions else ""))
    ratios, counted = [], []
    for algorithm in args.algorithms:
        best = {"run": [float("inf")] * 2, "step": [float("inf")] * 2}
        same = True
        with tempfile.TemporaryDirectory() as work:
            for _ in range(args.repeats):
                for name in ("run", "step", "start"):
                    os.makedirs(os.path.join(work, name), exist_ok=True)
                _, start_cpu = run_runner(runner, algorithm, 0, os.path.join(work, "start"))
                wall, cpu = run_runner(runner, algorithm, args.ticks, os.path.join(work, "run"))
                best["run"] = [min(best["run"][0], wall), min(best["run"][1], cpu - start_cpu)]
                wall, cpu = run_step(build, algorithm, args.ticks, os.path.join(work, "step"),
                                     args.jemalloc)
                best["step"] = [min(best["step"][0], wall), min(best["step"][1], cpu)]
                same = same and same_records(os.path.join(work, "run", "Program_Data"),
                                             os.path.join(work, "step", "Program_Data"))
            counts = count_instructions(build, algorithm, args.ticks, work, args.jemalloc) \
                if args.instructions else None
        (run_wall, run_cpu), (step_wall, step_cpu) = best["run"], best["step"]
        ratios.append(step_cpu / run_cpu)
        line = (f"{algorithm:16} {run_wall:10.3f} {step_wall:11.3f} {step_wall / run_wall:6.3f}"
                f" {run_cpu:10.3f} {step_cpu:10.3f} {step_cpu / run_cpu:6.3f}  "
                f"{'identical' if same else 'DIFFER   '}")
        if counts:
            counted.append(counts[1] / counts[0])
            line += f" {counts[0]:14,} {counts[1]:14,} {counts[1] / counts[0]:6.3f}"
        print(line, flush=True)
    for name, values in (("processor-time", ratios), ("instruction", counted)):
        if values:
            values.sort()
            print(f"{name} ratio step / ecosim-run: median {values[len(values) // 2]:.3f},"
                  f" highest {values[-1]:.3f} (1.050 is 5 % slower)")


if __name__ == "__main__":
    main()
