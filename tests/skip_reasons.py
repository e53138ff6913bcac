#!/usr/bin/env python3
"""Lists the tests that a ctest run skipped, each with the reason it printed.

    python3 tests/skip_reasons.py RESULTS.xml
    python3 tests/skip_reasons.py --summary RESULTS.xml

With --summary it prints the run's counts on one line ("310 passed, 1
failed, 2 skipped"), then each failed test ("failed NAME") and each skipped
one with its reason: what scripts/test.sh shows of a suite at the end.

RESULTS.xml is what `ctest --output-junit RESULTS.xml` wrote. ctest itself
shows a skipped test as "***Skipped" with no word of why; the reason is in
the test's output: a script test prints "skipped: <why>" before its status
77, a GoogleTest case prints its GTEST_SKIP() message on the line after
"Skipped". A skipped test that printed no reason is listed as such.

    python3 tests/skip_reasons.py --self-test
"""
import sys
import xml.etree.ElementTree as ET

SCRIPT_PREFIX = "skipped: "


def reason_of(output):
    """The reason a skipped test printed, or None."""
    lines = output.splitlines()
    for line in reversed(lines):
        if line.startswith(SCRIPT_PREFIX):
            return line[len(SCRIPT_PREFIX):].strip()
    # GoogleTest: "file.cpp:12: Skipped", then the message, then
    # "[  SKIPPED ] Suite.Case (0 ms)".
    for i, line in enumerate(lines):
        if line.rstrip().endswith(": Skipped"):
            message = []
            for following in lines[i + 1:]:
                if following.startswith("[  SKIPPED ]"):
                    break
                if following.strip():
                    message.append(following.strip())
            if message:
                return " ".join(message)
    return None


def skipped_tests(xml_text):
    """(name, reason or None) for every skipped test of a ctest JUnit file."""
    found = []
    for case in ET.fromstring(xml_text).iter("testcase"):
        if case.find("skipped") is None:
            continue
        out = case.find("system-out")
        text = out.text if out is not None and out.text else ""
        found.append((case.get("name"), reason_of(text)))
    return found


def summary(xml_text):
    """The counts of a run, its failed tests and its skipped ones."""
    passed, failed = 0, []
    for case in ET.fromstring(xml_text).iter("testcase"):
        if case.find("skipped") is not None:
            continue
        if case.find("failure") is not None or case.get("status") == "fail":
            failed.append(case.get("name"))
        else:
            passed += 1
    skipped = report(xml_text)
    if passed + len(failed) + len(skipped) == 0:
        return ["no test was run"]
    lines = [f"{passed} passed, {len(failed)} failed, {len(skipped)} skipped"]
    return lines + [f"failed {name}" for name in failed] + skipped


def report(xml_text):
    lines = []
    for name, reason in skipped_tests(xml_text):
        lines.append(f"skipped {name}: {reason if reason else '(it printed no reason)'}")
    return lines


SAMPLE = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="x" tests="4" failures="0" disabled="0" skipped="3">
  <testcase name="script/uci_hash_failure" status="notrun">
    <skipped message="SKIP_RETURN_CODE=77"/>
    <system-out>skipped: the address space limit is too small here
</system-out>
  </testcase>
  <testcase name="MoveGen.Vector" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>[ RUN      ] MoveGen.Vector
movegen_test.cpp:40: Skipped
this processor has no AVX2

[  SKIPPED ] MoveGen.Vector (0 ms)
</system-out>
  </testcase>
  <testcase name="script/quiet" status="notrun">
    <skipped message="SKIP_RETURN_CODE=77"/>
    <system-out>some output
</system-out>
  </testcase>
  <testcase name="script/ran" status="run">
    <system-out>skipped: not a skip, the test ran
</system-out>
  </testcase>
  <testcase name="session/uci/broken" status="fail">
    <failure message=""/>
    <system-out>skipped: printed by a test that then failed
</system-out>
  </testcase>
</testsuite>
"""
EMPTY = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="x" tests="0" failures="0" disabled="0" skipped="0">
</testsuite>
"""


def self_test():
    expected = [
        "skipped script/uci_hash_failure: the address space limit is too small here",
        "skipped MoveGen.Vector: this processor has no AVX2",
        "skipped script/quiet: (it printed no reason)",
    ]
    actual = report(SAMPLE)
    if actual != expected:
        print("skip_reasons self-test failed:", *actual, sep="\n  ")
        return 1
    expected = ["1 passed, 1 failed, 3 skipped", "failed session/uci/broken"] + expected
    for xml_text, want in ((SAMPLE, expected), (EMPTY, ["no test was run"])):
        actual = summary(xml_text)
        if actual != want:
            print("skip_reasons self-test failed (summary):", *actual, sep="\n  ")
            return 1
    print("skip_reasons self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    show = report
    if argv[1:2] == ["--summary"]:
        show, argv = summary, argv[1:]
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8", errors="replace") as f:
        lines = show(f.read())
    for line in lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
