t = maketable("line", 8, 0, 0, 1, 1) /* a /* nested */ comment */
h = -t * 2 + 1 / t % 3 # and another
n = 3 while (n > 0 && !false) { --n h = h ^ t }
print(samptable(h, 1), max({1, 2}), stringify("a" + 1), tostring(n), type(h))
