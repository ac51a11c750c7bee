"""Shared machinery of the round-trip properties: the simulator on a pseudo-terminal, the command
line, the Hypothesis profiles and the table of faults other branches are fixing."""

import atexit
import json
import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest
from hypothesis import HealthCheck, settings

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("HD_BUILD_DIR", ROOT / "build" / "ci"))
SIM = BUILD / "sim" / "handsetsim"
CLI = BUILD / "src" / "cli" / "handsetdesk-cli"

# The quick run is what CI runs: few examples, derandomized, so every run tries the same inputs.
# The long run draws fresh inputs each time; HD_EXAMPLES sets how many per property.
_common = dict(deadline=None, database=None, print_blob=True,
               suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large,
                                      HealthCheck.function_scoped_fixture])
settings.register_profile("quick", max_examples=int(os.environ.get("HD_EXAMPLES", "2")), derandomize=True,
                          **_common)
settings.register_profile("long", max_examples=int(os.environ.get("HD_EXAMPLES", "500")), **_common)
settings.load_profile(os.environ.get("HD_PROPERTY_PROFILE", "quick"))


def spread(models):
    """Settings of a property run once per handset model: a long run's examples are the
    property's, shared among its models (500 over five models is 100 on each), so every property
    gets the same number whatever the variants it covers. The quick run keeps its own count."""
    if os.environ.get("HD_PROPERTY_PROFILE", "quick") == "quick":
        return settings()
    return settings(max_examples=max(1, -(-settings.default.max_examples // len(models))))

# Properties that fail because of a fault an open issue already names and another branch fixes.
# Keyed by test name ("test_x" is every case of it, "test_x[SGH-A800]" one model's). The quick run leaves them out; other runs expect them to fail
# (not strictly: once the fix is in they pass, and the entry goes).
KNOWN_FAULTS = {
    # Found by these properties; no issue names it yet.
}


def pytest_collection_modifyitems(config, items):
    quick = os.environ.get("HD_PROPERTY_PROFILE", "quick") == "quick"
    kept, dropped = [], []
    for item in items:
        name = item.nodeid.split("::", 1)[-1]
        reason = next((why for key, why in KNOWN_FAULTS.items() if name == key or name.startswith(key + "[")), None)
        if reason is None:
            kept.append(item)
        elif quick:
            dropped.append(item)
        else:
            item.add_marker(pytest.mark.xfail(reason=reason, strict=False))
    if dropped:
        config.hook.pytest_deselected(items=dropped)
        items[:] = kept


class Result:
    def __init__(self, proc):
        self.code = proc.returncode
        self.out = proc.stdout
        self.err = proc.stderr

    @property
    def json(self):
        return json.loads(self.out)

    def __repr__(self):
        return f"exit {self.code}\nstdout: {self.out[:2000]}\nstderr: {self.err[:2000]}"


# The pause the link makes between writing a command and reading its answer (COMDelay) is there
# for real handsets; the simulator answers at once, so the properties run without it (HD_COM_DELAY
# sets another figure). What goes over the line is the same either way.
_SETTINGS = pathlib.Path(tempfile.mkdtemp(prefix="hdprop-ini")) / "handsetdesk.ini"
atexit.register(shutil.rmtree, _SETTINGS.parent, True)
_SETTINGS.write_text("[init]\nCOMDelay=%d\n" % int(os.environ.get("HD_COM_DELAY", "0")), encoding="utf-8")


def run_cli(*args, port=None, stdin=None, cwd=None):
    argv = [str(CLI), "--ini", str(_SETTINGS)]
    if port:
        argv += ["--port", port]
    argv += ["--yes", *[str(a) for a in args]]
    proc = subprocess.run(argv, input=stdin, capture_output=True, text=True, timeout=120, cwd=cwd,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return Result(proc)


def ok(result):
    """The command succeeded; its JSON."""
    assert result.code == 0, repr(result)
    return result.json if result.out.strip() else None


class Sim:
    """handsetsim of one model with the given data, on its own pseudo-terminal."""

    def __init__(self, model, data=None, options=()):
        self.model = model
        self._dir = tempfile.TemporaryDirectory(prefix="hdprop")
        self.dir = pathlib.Path(self._dir.name)
        argv = [str(SIM), "--model", model, *options]
        # How every handset of the run answers range reads (scripts/property --ranges).
        if os.environ.get("HD_SIM_RANGES"):
            argv += ["--ranges", os.environ["HD_SIM_RANGES"]]
        if data is not None:
            path = self.dir / "phone.json"
            path.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
            argv += ["--data", str(path)]
        self._proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True)
        self.port = self._proc.stdout.readline().strip()
        if not self.port:
            self.close()
            raise RuntimeError("handsetsim did not start for " + model)

    def cli(self, *args, stdin=None):
        return run_cli(*args, port=self.port, stdin=stdin, cwd=self.dir)

    def close(self):
        if self._proc.stdin and not self._proc.stdin.closed:
            self._proc.stdin.close()
        try:
            self._proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        self._dir.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


@pytest.fixture(scope="session", autouse=True)
def _built():
    if not SIM.exists() or not CLI.exists():
        pytest.exit(f"build first: {SIM} and {CLI} are needed", returncode=2)
