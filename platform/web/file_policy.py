#!/usr/bin/env python3
"""Gives the one-file build its own Content-Security-Policy, as a meta
element at the top of its head: nothing but its one inline style and its one
inline script (by their SHA-256), WebAssembly compiled from that script
(whose loader fetches the program from the data: URL inside it), fetches
from where it is served (it makes none itself; crawlers' tools such as
Lighthouse ask for robots.txt from the page), and no other source of any
kind. The same policy can be sent as the HTTP header
of a server that serves the file; the hashes change with every build.

    file_policy.py FILE.html

Prints the policy.
"""
import base64
import hashlib
import re
import sys


def policy_of(html):
    """The policy for this page: every inline style and script by hash."""
    def hashes(tag):
        found = re.findall(r"<%s>(.*?)</%s>" % (tag, tag), html, re.S)
        if len(found) != 1 or re.search(r"<%s[\s>]" % tag, html.replace("<%s>" % tag, "", 1)):
            raise ValueError("expected one plain <%s> element" % tag)
        digest = hashlib.sha256(found[0].encode()).digest()
        return "'sha256-%s'" % base64.b64encode(digest).decode()
    return ("default-src 'none'; script-src %s 'wasm-unsafe-eval'; style-src %s; "
            "connect-src 'self' data:; img-src data:; base-uri 'none'; form-action 'none'"
            % (hashes("script"), hashes("style")))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    with open(path, encoding="utf-8") as f:
        html = f.read()
    html = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>\n', "", html)
    try:
        policy = policy_of(html)
    except ValueError as e:
        sys.exit("%s: %s" % (path, e))
    meta = '<meta http-equiv="Content-Security-Policy" content="%s">\n' % policy
    html = html.replace('<meta charset="utf-8">\n', '<meta charset="utf-8">\n' + meta, 1)
    if meta not in html:
        sys.exit("%s: no <meta charset> to put the policy after" % path)
    with open(path, "w", encoding="utf-8") as f:
        f.write(html)
    print(policy)


if __name__ == "__main__":
    main()
