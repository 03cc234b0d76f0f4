//== arithmetic on numbers
a = 7
b = 2
print(a + b, a - b, a * b, a / b, a % b, a ^ b, a ** b, -a, - -a)
print(1 + 2 * 3 ^ 2, 2 ^ 3 ^ 2, -8 ^ 2, 8 - 4 - 2, 8 / 4 / 2)
print(9 % 3 + 4, 5 * 9 % 4, -9 % 4, 9 % -4, -9 % -4, 7.9 % 2.5, 1.e12 % 7, -1.e12 % 7, 5 % -1)
print(1 / 0, -1 / 0, 0 / 0, 0.1, 1 / 3, 1.e300 * 1.e300, 2 ^ 0.5, (-8) ^ (1 / 3))
x = 10
print(x % 3, x % x, x % 3 == 1, (x % 4) != 2, x * 0.5 + 3, x - 1 < 9, x / 4 >= 2.5, x + 1 > 11)
i = 4
print(i % 3 == 1, i * 2 <= 8, i - 4 == 0, i / 2 != 2, i + 0.5 > 4)
print(i % 2147483647, 3000000000 % 7, -3000000000 % 7, i % 1.e10)
//-> {x % 3, x * 0.5 + 3, (i % 3 == 1), 7.9 % 2.5, -9 % 4, 2 ^ 0.5}
//== comparisons and logic
print(1 == 1, 1 != 1, 1 <> 2, 1 < 2, 1 > 2, 1 <= 1, 1 >= 2)
print(1 == 1 + 2 ^ -52, 1 == 1 + 2 ^ -50, 0 / 0 == 3, 0 / 0 != 3)
print(1 && 0, 1 and 2, 0 || 0, 0 or 3, !0, !2, ~1, not 5, !2 == 1, !1 < 2, 2 == 2 == 1)
print("a" == "a", "a" != "b", "a" == "b", "ab" < "b", "a" == 1, 1 == "a")
print({1} == {1}, {} < 1)
calls = 0
float side() { calls += 1 return 1 }
r = (0 && side())
r = (1 || side())
r = (1 && side())
r = (0 || side())
print(calls)
//== compound assignment
v = 10
v += 5
print(v)
v -= 3
print(v)
v *= 2
print(v)
v /= 8
print(v)
++v
print(v)
--v
--v
print(v)
w = 1
w += w
w *= w + 1
w -= -w
print(w)
//-> {v, w}
s = "a"
s += "b"
print(s)
s += 1
s *= 2
++s
print(s)
l = {1}
l += 1
print(l)
float u
u += 2
print(u)
q = 1
q += "x"
q += nothing()
print(q)
//== strings
s = "ab" + "cd"
print(s, s + 1, 1.5 + s, s + 1.e20, s + 0.000001234567, "x" + -0)
print(s - "a", s * 2, s / "x", "a" < "b")
print(s[0], s[1.7], s[-1], s[-3], s[10], len(s))
t = "q"
t[0] = "z"
//== lists
l = {1, 2, 3}
print(l + 1, 1 + l, l * 2, 2 * l, l - 1, 10 - l, l / 2, l % 2, l ^ 2, l + {4, 5}, {} + {})
print(l == l, l < l, -l)
print(l[0], l[1.5], l[-1], l[-5], l[9], l[2.0000001])
l[5] = 6
print(l)
list d
d[2] = 1
print(d)
e = l
e[0] = 100
print(l[0], e[0])
c = l + {}
c[0] = 1
print(l[0], c[0])
mixed = {1, "two", {3}, nothing()}
print(mixed, mixed + 1, len(mixed))
nested = {{1, 2}, {3, {4, 5}}}
print(nested[1][1][0], nested)
print(l + "s", l + mixed)
//== maps
map m
m["soft"] = 2000
m[60] = 9000
m[1.5] = "x"
print(m, len(m), contains(m, "soft"), contains(m, 61), contains(m, 60))
print(m["soft"], m[60], m[1.5])
k = "so" + "ft"
print(contains(m, k))
m2 = m
m2["new"] = 1
print(len(m))
print(m == m)
print(m + 1)
//== handles and functions as operands
wave = maketable("wave", 16, "sine")
env = maketable("line", 16, 0, 0, 1, 1)
print(type(wave), len(wave), type(wave * 2), type(wave + env), type(1 - wave), type(wave % 2))
print(type(wave / 0), type(-wave), type(wave ^ 2))
print(wave + "s")
print(wave == wave, wave < env)
print(type({1} * wave))
float g() { return 1 }
h = g
print(h(), type(g), g == g)
print(samplerate(), type(wave + {1}))
handle nh
print(nh + 1, nh * wave)
print(g + 1)
//== every operator on each kind of operand, in values, conditions and steps
n = 7
m = 3
s = "s"
float one() { return 1 }
print(n + 2, n - 2, n * 2, n / 2, n % 2, n ^ 2, n == 7, n != 7, n < 7, n > 7, n <= 7, n >= 7)
print(2 + n, 2 - n, 2 * n, 2 / n, 2 % n, 2 ^ n, 2 == n, 2 != n, 2 < n, 2 > n, 2 <= n, 2 >= n)
print(n + m, n - m, n * m, n / m, n % m, n ^ m, n == m, n != m, n < m, n > m, n <= m, n >= m)
print(one() + n, n - one(), one() * 2, 2 / one(), one() % n, n ^ one(), one() == 1, 1 != one())
print(one() < n, n > one(), one() <= 1, 1 >= one(), one() + one(), one() < one())
print(n + 1 + m, n - 1 - 2, n * 2 * m, n / 2 / 2, (n % 4) % 2, n + 1 == 8, n - 1 != m, n * 2 < 14)
print(n / 2 > m, n % 4 <= 3, n % 4 >= m, n * 0.5 + m, n % 3 - 1, n ^ 2 < 50)
c = 0
for (i = 0; i < 20; i += 1) {
    if (i % 3 == 0) c += 1
    if (i % 3 != 1) c += 10
    if (i + 1 < 4) c += 100
    if (i - 2 > 15) c += 1000
    if (i * 2 <= 6) c -= 1
    if (i / 2 >= 9) c += 0.5
    if (i % 4 == m) c *= 2 else c -= 2
    if (i <= m) c += i else ++c
    if (i != n) --c
    if (i == n) c /= 3 else c -= 1
    if (i > 17) c += i % 5
    if (i >= 19 && i % 2) c += 1
    if (i % m < 1) c += 3
}
print(c)
for (i = 10; i > 0; i -= 3) print(i)
for (i = 1; i <= 4; ++i) print(i)
for (i = 4; i >= 1; --i) print(i)
for (i = 0; i != 3; i += one()) print(i)
for (i = 0; i == 0; i = i + 1) print(i)
for (i = 2; i < 40; i *= i) print(i)
for (i = 0; i % 5 != 4; i += m) print(i)
for (i = 0; i * 3 < 10; i += 1) print(i)
for (i = 1; one() > 0 && i < 3; i += 1) print(i)
i = "a"
if (i % 3 == 0) print("string mod") else print("string mod else")
if (i < 3) print("string less") else print("string less else")
k = 0
for (i = "b"; i < 3 && k < 2; i += 1) k += 1
print(i, k)
l = {1}
if (l * 2 > 1) print("list") else print("list else")
for (j = 0; j < 2; j += 1) { if (j == 1) j = "q" }
print(j)
print(s + 1 < 2, s % 3 == 0, s * 2 + m, s < n, n < s, n % s, s % n == 1, m - s)
//== arithmetic and comparisons of written numbers, over lines, in values, conditions and steps
x = 2000000 -
    1
print(x, 2 * 3 + 4 / 8 - 2 ^ 3, 1 < 2, 2 <= 1, 3 == 3, 7 % 3, -(2 - 5), - -4, 7.5 % -2)
n = 0
for (i = 0; i <= 4 -
         1; i += 2 * 1) n += 10 -
    1
print(n, i)
if (1 + 1 == 2) print("yes") else print("no")
while (n < 3 * 10) n += 1 + 0
print(n, 5 % 2.5 + 1, "a" + (1 + 2), 1 / 0, 0 / 0 == 1)
print("x" - (1 +
             2))
print({1, 2} * (3 -
                1))
print(1 +
      2 + undeclaredHere)
//== a remainder of written numbers by a divisor without a whole part names the divisor's line
z = 1 + 1
w = 7 %
    0.5
