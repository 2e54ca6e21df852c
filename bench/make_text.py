#!/usr/bin/env python3
"""A letter-like text of so many lines (20-76 characters, fixed seed), the
input that text_pages.sh turns into fax pages with each tool."""
import random
import sys

count = int(sys.argv[1]) if len(sys.argv) > 1 else 600
r = random.Random(16)
words = ("the of and to a in fax page line send number remote station document editor "
         "workstation queue driver status message received transmitted connected dialing "
         "office letter please confirm receipt invoice order delivery").split()
for _ in range(count):
    n = r.randint(20, 76)
    s = ""
    while len(s) < n:
        s += r.choice(words) + " "
    s = s[:n].rstrip()
    if r.random() < 0.15:
        s = s.capitalize() + "."
    print(s)
