a = {1, 2.5, "x", {}} a[6] = a[0.5] a[3][1] = -a b = 10 % {3, 4} + {1} ^ 2
map m m["k"] = a m[2] = m string s list l
for (i = 0; i < 3; ++i) { t = "ab" s = s + i + t[i] l[i] = interp(b, i / 2) }
printf("%l %s %t %d\n", l, s, m, index(a, "x")) print(contains(m, 2), len(m), m["k"])
