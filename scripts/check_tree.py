#!/usr/bin/env python3
"""scripts/check_tree.py [ROOT]: fails, naming the file, when git tracks a file that does not belong in the tree.

Refused: any tracked file larger than 2 MB, and build or log output wherever it sits: CMake's files
(CMakeFiles/, CMakeCache.txt, cmake_install.cmake, CTestTestfile.cmake), Ninja's and Make's files, object
files, libraries, programs, and logs (*.log, the moves logs, the solver's logs). Test fixtures are tracked
input and may be pictures, but never logs or build output.
"""
import fnmatch
import os
import subprocess
import sys

LIMIT = 2 * 1024 * 1024

# Matched against every component of a tracked path (folders) or against its last one (files).
BUILD_FOLDERS = {"CMakeFiles", "Testing", "_deps", "__pycache__"}
BUILD_FILES = [
    "CMakeCache.txt", "cmake_install.cmake", "CTestTestfile.cmake", "build.ninja", ".ninja_log", ".ninja_deps",
    "compile_commands.json", "*.o", "*.obj", "*.a", "*.lib", "*.so", "*.so.*", "*.dll", "*.exe", "*.pdb",
    "*.gch", "*.pch", "*.pyc", "*.log", "*.log.BAK", "core", "core.[0-9]*", "*.profraw", "*.gcda", "*.gcno",
    "crash-*", "leak-*", "timeout-*", "oom-*",
]
# The fuzz targets' seed corpora keep the inputs of faults found, under the names libFuzzer gave them.
FINDINGS_ALLOWED_UNDER = "fuzz/corpus/"


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True).stdout
    return [p for p in out.decode("utf-8", "surrogateescape").split("\0") if p]


def problem_of(root, path):
    parts = path.split("/")
    for folder in parts[:-1]:
        if folder in BUILD_FOLDERS:
            return "build output (%s/)" % folder
    name = parts[-1]
    for pattern in BUILD_FILES:
        if fnmatch.fnmatchcase(name, pattern):
            if pattern.endswith("-*") and path.startswith(FINDINGS_ALLOWED_UNDER):
                continue
            return "build or log output (%s)" % pattern
    full = os.path.join(root, path)
    try:
        size = os.path.getsize(full)
    except OSError:
        return None  # deleted in the work tree: git status shows it
    if size > LIMIT:
        return "%.1f MB, over the limit of 2 MB" % (size / 1048576.0)
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    bad = [(p, why) for p in tracked_files(root) for why in [problem_of(root, p)] if why]
    for path, why in bad:
        print("check_tree: %s: %s" % (path, why), file=sys.stderr)
    if bad:
        print("check_tree: %d tracked file(s) do not belong in the tree (git rm --cached them; .gitignore)" % len(bad),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
