#!/usr/bin/env python3
"""The web's own judges over the built site and the one-file build, each
served here, on a desktop and on a phone: Lighthouse 12 and 11 (every audit
of accessibility, best practices and SEO, and for the site Lighthouse 11's
installable-app audits) and axe-core 4 with every rule on. Any failed audit
or violation fails the case, which prints what failed.

    audit.py install PACKAGES WORK       npm ci of PACKAGES (package.json and
                                         package-lock.json) into WORK
    audit.py CASE SITE_DIR WORK          a case, with the packages in WORK

The one-file build zavro-othello.html is beside SITE_DIR. Lighthouse runs
Debian's chromium.
"""

import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import browser  # noqa: E402
from browser import Failure  # noqa: E402

# The packages' time to install and a Lighthouse run's, on a busy machine.
INSTALL_BOUND = 600
LIGHTHOUSE_BOUND = 240


def install(packages, work):
    """npm ci into work, with npm's cache there too; nothing to do when work
    already holds what this lock file gives."""
    os.makedirs(work, exist_ok=True)
    lock = os.path.join(packages, "package-lock.json")
    done = os.path.join(work, "installed-package-lock.json")
    if os.path.exists(done) and filecmp.cmp(lock, done, shallow=False) and \
            os.path.isdir(os.path.join(work, "node_modules")):
        return
    npm = shutil.which("npm")
    if not npm:
        raise Failure("npm is not installed")
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(packages, name), work)
    r = subprocess.run([npm, "ci", "--no-audit", "--no-fund", "--cache",
                        os.path.join(work, "npm-cache")], cwd=work, capture_output=True,
                       text=True, timeout=INSTALL_BOUND, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        raise Failure("npm ci failed:\n" + r.stdout[-2000:] + r.stderr[-3000:])
    shutil.copy(lock, done)


class Pages:
    """The site and the one-file build, served on 127.0.0.1 (the one-file
    build from a folder of its own, as it would be put on a server)."""

    def __init__(self, site_dir):
        self.tmp = tempfile.mkdtemp(prefix="zavro-web-audit-")
        one = os.path.join(self.tmp, "one-file")
        os.makedirs(one)
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(site_dir)),
                                 "zavro-othello.html"), os.path.join(one, "index.html"))
        self.site = browser.Site(site_dir)
        self.one = browser.Site(one)
        self.urls = {"site": self.site.url, "one-file build": self.one.url}

    def close(self):
        self.site.close()
        self.one.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


def lighthouse(version, site_dir, work):
    chromium = shutil.which("chromium")
    node = shutil.which("node")
    if not chromium or not node:
        raise Failure("chromium and node are needed")
    cli = os.path.join(work, "node_modules", "lighthouse%d" % version, "cli", "index.js")
    if not os.path.exists(cli):
        raise Failure("Lighthouse %d is not installed in %s" % (version, work))
    pages = Pages(site_dir)
    failed = []
    try:
        for what, url in pages.urls.items():
            for form in ("phone", "desktop"):
                categories = ["accessibility", "best-practices", "seo"]
                # The one-file build is for a disk, not to be installed.
                if version == 11 and what == "site":
                    categories.append("pwa")
                out = os.path.join(pages.tmp, "report.json")
                profile = tempfile.mkdtemp(prefix="zavro-web-lighthouse-", dir=pages.tmp)
                flags = "--headless=new --disable-gpu --disable-dev-shm-usage " \
                        "--user-data-dir=" + profile
                if os.geteuid() == 0:
                    flags += " --no-sandbox"
                cmd = [node, cli, url, "--only-categories=" + ",".join(categories),
                       "--output=json", "--output-path=" + out, "--quiet",
                       "--chrome-flags=" + flags]
                if form == "desktop":
                    cmd.append("--preset=desktop")
                env = dict(os.environ, CHROME_PATH=chromium, HOME=profile, LANG="C.UTF-8",
                           TZ="UTC")
                r = subprocess.run(cmd, capture_output=True, text=True, env=env,
                                   timeout=LIGHTHOUSE_BOUND, stdin=subprocess.DEVNULL)
                if r.returncode != 0 or not os.path.exists(out):
                    raise Failure("Lighthouse %d did not run on the %s (%s):\n%s"
                                  % (version, what, form, r.stderr[-3000:]))
                with open(out) as f:
                    report = json.load(f)
                os.remove(out)
                scores = {k: c["score"] for k, c in report["categories"].items()}
                bad = [(a["id"], a["title"]) for a in report["audits"].values()
                       if a.get("score") is not None and a["score"] < 1
                       and a["scoreDisplayMode"] in ("binary", "numeric", "metricSavings")]
                errors = [a["id"] for a in report["audits"].values()
                          if a["scoreDisplayMode"] == "error"]
                print("Lighthouse %s, %s, %s: %s" % (report["lighthouseVersion"], what, form,
                                                      scores))
                if bad or errors or any(s != 1 for s in scores.values()):
                    failed.append("%s (%s): %s; audits that could not run: %s"
                                  % (what, form, bad, errors))
    finally:
        pages.close()
    if failed:
        raise Failure("Lighthouse %d: %s" % (version, "\n".join(failed)))


def lighthouse12(site_dir, work):
    lighthouse(12, site_dir, work)


def lighthouse11(site_dir, work):
    lighthouse(11, site_dir, work)


# Every rule that axe-core has, on (some are off by default).
AXE_RUN = """axe.run(document, {
  rules: Object.fromEntries(axe.getRules().map(r => [r.ruleId, {enabled: true}])),
  resultTypes: ['violations']
}).then(r => ({version: axe.version, rules: axe.getRules().length,
               violations: r.violations.map(v => [v.id, v.impact,
                                                  v.nodes.map(n => n.target.join(' '))])}))"""


def axe(site_dir, work):
    path = os.path.join(work, "node_modules", "axe-core", "axe.min.js")
    if not os.path.exists(path):
        raise Failure("axe-core is not installed in %s" % work)
    with open(path) as f:
        source = f.read()
    pages = Pages(site_dir)
    failed = []
    try:
        for what, url in pages.urls.items():
            for form in ("phone", "desktop"):
                with browser.Browser() as b:
                    if form == "phone":
                        b.phone(390, 844, 3)
                    b.open(url)
                    b.evaluate(source + "\n;0")
                    r = b.evaluate(AXE_RUN)
                print("axe-core %s, %d rules, %s, %s: %d violations"
                      % (r["version"], r["rules"], what, form, len(r["violations"])))
                if not r["version"].startswith("4.") or r["rules"] < 90:
                    raise Failure("axe-core %s with %d rules" % (r["version"], r["rules"]))
                if r["violations"]:
                    failed.append("%s (%s): %s" % (what, form, r["violations"]))
    finally:
        pages.close()
    if failed:
        raise Failure("axe-core: " + "\n".join(failed))


CASES = {"lighthouse12": lighthouse12, "lighthouse11": lighthouse11, "axe": axe}


def main():
    args = sys.argv[1:]
    try:
        if len(args) == 3 and args[0] == "install":
            install(args[1], args[2])
        elif len(args) == 3 and args[0] in CASES:
            CASES[args[0]](args[1], args[2])
        else:
            sys.exit(__doc__)
    except (Failure, subprocess.TimeoutExpired) as e:
        print("FAIL (%s): %s" % (args[0], e), file=sys.stderr)
        return 1
    print("ok", args[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
