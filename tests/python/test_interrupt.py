"""Ctrl-C interrupts a long map at once, and the interpreter goes on."""

import subprocess
import sys
import textwrap


def test_ctrl_c_interrupts_a_long_map(pbsn_answers):
    code = textwrap.dedent(
        f"""
        import os, signal, threading, time
        import phasediagram as pd
        system = pd.AnswerFile({str(pbsn_answers)!r})
        threading.Timer(0.5, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
        start = time.monotonic()
        try:
            pd.map(system, T=(400, 610), step=0.0025)
        except KeyboardInterrupt:
            print("interrupted after", round(time.monotonic() - start, 1))
        assert pd.map(system, T=(400, 610, 10)).complete
        """
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("interrupted after"), done.stdout
    assert float(done.stdout.split()[-1]) < 2.0
