//== a method taken as a value and called through a plain variable
struct P { float v, method float get(float by, float more) { print(by, more) return by + more } }
struct P q = {2}
f = q.get
print(f(10, 20))
x = 1
y = 2
print(f(x, y))
print(q.get(x, y))
r = f(x, y)
r2 = q.get(y, y)
//-> {r, r2}
//== a method taken as a value reads its this
struct P { float v, method float get(float by) { return this.v + by } }
struct P q = {2}
f = q.get
print(f(1))
x = 1
r = f(x)
//-> r
//== a parameter assigned to, stepped and changed in type
float p(float a, float b) {
    a = a + 1
    a += b
    ++b
    print(a, b)
    a = "text"
    a += 1
    b = {1}
    return b
}
print(p(1, 2))
x = 1
y = 2
print(p(x, y), x, y)
r = p(x, y)
//-> {r, x, y}
//== a parameter that a function's own scope declares again
float p(float a) {
    float a
    print(a)
    a = 3
    return a
}
print(p(2))
x = 2
r = p(x)
//-> {r, x}
//== a parameter called as a function
float twice(float v) { return v * 2 }
float apply(mfunction f, float v) { return f(f(v)) }
print(apply(twice, 3))
g = twice
w = 4
print(apply(g, w))
r = apply(g, w)
//-> r
//== a callee does not see its caller's parameters
a = "global"
float inner() { return a }
float outer(float a) { return inner() }
print(outer(1))
o = 1
r = outer(o)
//-> r
//== a callee does not see its caller's parameter when no global has the name
float missing() { return zz }
float caller(float zz) { return missing() }
caller(1)
//== a parameter passed on under its own name, in and out of recursion
float down(float n, float acc) {
    if (n <= 0) return acc
    return down(n - 1, acc + n)
}
print(down(5, 0))
float same(float n) { return n + 1 }
float pass(float n) { return same(n) + same(n + 1) }
n = 10
print(pass(n), n)
r = pass(n)
z = 0
r2 = down(n, z)
//-> {r, r2, n}
//== a parameter read in blocks and loops of its function
float total(float n) {
    s = 0
    for (i = 0; i < n; i += 1) {
        if (i % 2 == 0) { s += n } else s -= 1
    }
    while (n > 0) { n -= 2 }
    return s + n
}
print(total(5))
n = 5
r = total(n)
//-> {r, n}
//== a function assigns to a name that a global takes later
float set(float a) { g = a return g }
print(set(1))
g = 5
print(set(2), g)
h = 3
r = set(h)
//-> {r, g}
//== arguments of a function with none
float none() { return 7 }
x = 1
print(none(x, x), none())
r = none(x, x)
//-> r
//== a parameter of a struct type beside plain ones
struct S { float a }
struct S s = {3}
float takes(float k, struct S t) { return t.a + k }
print(takes(1, s))
k = 1
r = takes(k, s)
//-> r
float takesPlain(float k, float t) { return t + k }
print(takesPlain(1, s))
//== a call of plain variables whose types do not agree, into a framed function
float two(float a, string b) { return a + len(b) }
x = 1
y = 2
r = two(x, x)
//-> r
two(x, y)
//== a call of plain variables with too few, into a framed function
float three(float a, float b, float c) { return a + b + c }
x = 1
r = three(x, x)
//-> r
//== a framed function whose parameter a block declares again is called by name
float p(float a) { b = a { float a a = 9 b = b + a } return a + b }
x = 1
r = p(x)
//-> r
//== a parameter of a number called as a function
float bad(float f) { return f(1) }
bad(2)
//== a call of plain variables refused after arguments that agree, over lines
float three(string a,
            float b,
            string c) { return len(a) + b + len(c) }
s = "text"
x = 1
r = three(s,
          x,
          s)
//-> r
three(s,
      s,
      x)
//== a call of plain variables refused at its first argument, before one that is not declared
float two(float a, float b) { return a + b }
s = "text"
two(s,
    missing)
//== a call of plain variables refused where the last does not agree, into a function that returns
float two(float a, string b) { return a + len(b) }
x = 1
r = two(x, x) + 1
//-> r
