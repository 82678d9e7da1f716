"""What the quorvel-calc tests share: the program (their first argument) run under the C
locale, the checks that fail noted, the usage errors (status 2, nothing on standard
output, the pointer to --help at the end of the message) and the closing report."""
import os
import subprocess
import sys

CALC = os.path.abspath(sys.argv[1])
ENV = dict(os.environ, LC_ALL="C")
failures = []


def run(*args, stdin=b"", env=ENV, cwd=None, encoding="utf-8"):
    done = subprocess.run([CALC, *args], input=stdin, capture_output=True, env=env, cwd=cwd)
    return done.stdout.decode(encoding), done.stderr.decode(encoding), done.returncode


def check(name, expected, actual):
    if expected != actual:
        failures.append(f"{name}\n  expected: {expected!r:.3000}\n  actual:   {actual!r:.3000}")


def check_usage_errors(cases):
    for args in cases:
        out, err, status = run(*args)
        check(f"usage: {' '.join(args)}", (out, status, err.endswith("(see quorvel-calc --help)\n")),
              ("", 2, True))


def report(what):
    if failures:
        print("\n".join("FAIL " + f for f in failures))
        sys.exit(1)
    print(f"all {what} checks passed")
