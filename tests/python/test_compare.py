"""collect's per_seed.csv and compare's table against a second computation: pandas from
episodes.csv for the measures, SciPy for the tests, Holm's correction by its definition."""

import math

import numpy as np
import pandas as pd
import pytest

import ecosim

stats = pytest.importorskip("scipy.stats")
special = pytest.importorskip("scipy.special")


def read(path):
    return pd.read_csv(path, comment="#")


@pytest.fixture(scope="module")
def sweep(tmp_path_factory):
    """Three algorithms, Q-learning and Sarsa at two rates, five seeds: five points."""
    import os
    import subprocess

    program = os.environ.get("ECOSIM_RUN")
    if not program:
        pytest.skip("no ecosim-run: set ECOSIM_RUN")
    folder = tmp_path_factory.mktemp("compare") / "sweep"

    def run(*arguments):
        done = subprocess.run([program, *map(str, arguments)], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return done.stdout

    run("sweep", "-a", "q-learning,sarsa,actor-critic", "-s", "1-5", "--epsilon", "0.05,0.2",
        "-o", folder, "-q", "--", "--ticks", 600, "--records", "swarm")
    run("collect", folder, "--late", 400)
    return folder, run


def test_per_seed_measures_are_those_of_the_episode_table(sweep):
    folder, _ = sweep
    episodes, per_seed = read(folder / "episodes.csv"), read(folder / "per_seed.csv")
    assert len(per_seed) == 25 and list(per_seed.late_from.unique()) == [400]
    # The parameter actor-critic does not read is empty; a group-by keeps it with dropna=False.
    assert per_seed.epsilon.dtype == float
    assert len(per_seed.groupby(["algorithm", "epsilon"]).size()) == 4
    assert len(per_seed.groupby(["algorithm", "epsilon"], dropna=False).size()) == 5
    bin_ticks = 100  # a hundredth of 600 ticks, at least 100
    for run, rows in episodes.groupby("run"):
        ours = per_seed[per_seed.run == run].iloc[0]
        late = rows[rows.tick > 400]
        assert ours.late_records == len(late)
        assert ours.late_mean_reward == pytest.approx(late.episode_reward.mean(), rel=1e-5)
        last = rows[rows.episode_ends == rows.episode_ends.max()]
        assert ours.final_episode_reward == pytest.approx(last.episode_reward.mean(), rel=1e-5)
        curve = rows.groupby((rows.tick + bin_ticks - 1) // bin_ticks * bin_ticks).episode_reward.mean()
        assert ours.auc == pytest.approx(np.trapz(curve.values, curve.index.values), rel=1e-5)
        assert ours.episode_ends >= rows.episode_ends.max()


def test_python_collect_takes_the_late_window(sweep):
    folder, _ = sweep
    tables = ecosim.collect(folder, late=300)
    assert set(tables["per_seed"].late_from) == {300}
    assert tables["per_seed"].epsilon.isna().sum() == 5  # actor-critic's five seeds


def holm(p):
    """Holm's adjusted p-values by the definition: max over j <= i of (m - j + 1) p_(j)."""
    order = np.argsort(p, kind="stable")
    m = len(p)
    adjusted = np.empty(m)
    running = 0.0
    for rank, i in enumerate(order):
        running = max(running, min(1.0, (m - rank) * p[i]))
        adjusted[i] = running
    return adjusted


def hedges_g(a, b):
    pooled = math.sqrt(((len(a) - 1) * a.var(ddof=1) + (len(b) - 1) * b.var(ddof=1)) / (len(a) + len(b) - 2))
    v = len(a) + len(b) - 2
    correction = special.gamma(v / 2) / (math.sqrt(v / 2) * special.gamma((v - 1) / 2))
    return (a.mean() - b.mean()) / pooled * correction


@pytest.mark.parametrize("measure", ["late_mean_reward", "auc", "episode_ends"])
def test_compare_agrees_with_scipy(sweep, measure):
    folder, run = sweep
    shown = run("compare", folder, "--measure", measure, "--into", folder / measure)
    table = read(folder / measure / "compare.csv")
    per_seed = read(folder / "per_seed.csv")
    per_seed["label"] = [a if pd.isna(e) else f"{a} epsilon={e:g}" for a, e in zip(per_seed.algorithm, per_seed.epsilon)]
    assert len(table) == 10 and set(table.measure) == {measure}
    welch_p, u_p = [], []
    for row in table.itertuples():
        a = per_seed[per_seed.label == row.a][measure].to_numpy(float)
        b = per_seed[per_seed.label == row.b][measure].to_numpy(float)
        assert (row.n_a, row.n_b) == (5, 5)
        welch = stats.ttest_ind(a, b, equal_var=False)
        assert row.welch_t == pytest.approx(welch.statistic, rel=1e-5)
        assert row.welch_p == pytest.approx(welch.pvalue, rel=1e-5)
        tied = len(np.unique(np.concatenate([a, b]))) < len(a) + len(b)
        assert row.mann_whitney_method == ("normal" if tied else "exact")
        u = stats.mannwhitneyu(a, b, method="asymptotic" if tied else "exact")
        assert row.mann_whitney_u == u.statistic
        assert row.mann_whitney_p == pytest.approx(u.pvalue, rel=1e-5)
        assert row.rank_biserial == pytest.approx(2 * u.statistic / (len(a) * len(b)) - 1, abs=1e-9)
        assert row.hedges_g == pytest.approx(hedges_g(a, b), rel=1e-5)
        half = stats.t.ppf(0.975, len(a) - 1) * a.std(ddof=1) / math.sqrt(len(a))
        assert row.ci95_low_a == pytest.approx(a.mean() - half, rel=1e-5, abs=1e-9)
        assert row.ci95_high_a == pytest.approx(a.mean() + half, rel=1e-5, abs=1e-9)
        welch_p.append(welch.pvalue)
        u_p.append(u.pvalue)
    # Both forms of U's p-value are met: whole episode counts tie, mean rewards do not.
    assert ("normal" if measure == "episode_ends" else "exact") in set(table.mann_whitney_method)
    assert table.welch_p_holm.to_numpy() == pytest.approx(holm(np.array(welch_p)), rel=1e-5)
    assert table.mann_whitney_p_holm.to_numpy() == pytest.approx(holm(np.array(u_p)), rel=1e-5)
    # The same table for a paper, on standard output and in the Markdown file.
    assert shown == (folder / measure / "compare.md").read_text()
    assert shown.count("\n| ") == 10 and "actor-critic" in shown  # a row per pair
    assert "\\toprule" in (folder / measure / "compare.tex").read_text()
