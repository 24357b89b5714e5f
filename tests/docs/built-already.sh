#!/usr/bin/env bash
# Stands in for scripts/install-deps.sh and scripts/build.sh when the documents' commands
# run: the test suite runs after both (scripts/test.sh runs them first), on this build.
exit 0
