#!/usr/bin/env python3
"""Checks every PromQL expression of a Grafana dashboard with promtool.

Usage: check_dashboard.py DASHBOARD.json

Each panel's query becomes a recording rule of a throwaway rules file, which
`promtool check rules` parses: a typo in a dashboard fails here, not on an operator's screen.
"""
import json
import subprocess
import sys
import tempfile

dashboard = json.load(open(sys.argv[1], encoding="utf-8"))
exprs = [t["expr"] for p in dashboard["panels"] for t in p.get("targets", [])]
exprs += [a["expr"] for a in dashboard.get("annotations", {}).get("list", []) if "expr" in a]
if not exprs:
    sys.exit("check_dashboard: no queries")
with tempfile.NamedTemporaryFile("w", suffix=".yml") as rules:
    rules.write("groups:\n  - name: dashboard\n    rules:\n")
    for i, e in enumerate(exprs):
        rules.write(f"      - record: dashboard:query{i}\n        expr: {json.dumps(e)}\n")
    rules.flush()
    sys.exit(subprocess.run(["promtool", "check", "rules", rules.name]).returncode)
