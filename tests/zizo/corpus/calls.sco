//== arguments
float two(float a, float b) { print("two", a, b) return a + b }
print(two(1, 2))
print(two(1))
p = 5
q = 6
print(two(p, q), two(p + 1, q), two(two(1, 1), p))
list ls(list a, string b, map c, handle d) { return {a, b, len(c), type(d)} }
map mp
print(ls({1}, "s", mp, maketable("wave", 8, "sine")))
print(ls({}))
float empty() { return 0 }
print(empty(1, {2}, "3"))
//== too many arguments
float two(float a, float b) { return a + b }
two(1, 2, 3)
//== wrong argument type
float two(float a, float b) { return a + b }
x = "s"
two(x, 1)
//== void argument
float one(float a) { return a }
float v
one(nothing())
//== repeated parameter called with arguments
float dup(float a, float a) { return a }
dup(1, 2)
//== struct parameter
struct S { float a }
struct S s = {3}
float takes(struct S t) { return t.a }
print(takes(s))
float takesUnknown(struct Nope t) { return 1 }
takesUnknown(s)
//== recursion and the call limit
float fact(float n) { if (n <= 1) return 1 return n * fact(n - 1) }
print(fact(10), fact(14))
float down(float n) { print(n) return down(n + 1) }
down(0)
//== the limit counts list literals
float deep(float n) { x = {1, {2, {3}}} return deep(n + 1) }
deep(0)
//== functions through variables and strings
pr = "print"
pr(1, "a")
rescale = "map"
print(rescale(5, 0, 10, 100, 200))
len = 3
print(len)
lenx = "len"
print(lenx({1, 2}))
float f() { return 1 }
g = f
f = 2
print(g(), f)
n = 4
n(1)
//== calls into the engine
print(samplerate(), chans())
t = maketable("line", 8, 0, 0, 1, 1)
print(len(t), samplen(t), type(t))
print(trand(0, 1) >= 0)
print(nothing_defined(1, 2))
print(max(1, 5, 3), min({4, 2, 8}))
print(tostring(max(1, 2)))
print(pchoct(8.09), octpch(8.09), cpspch(8.09))
//== methods
struct Counter { float n, method float bump(float by) { this.n = this.n + by return this.n }, method float twice() { this.bump(1) return this.bump(1) } }
struct Counter c
print(c.bump(2), c.twice(), c)
c2 = c
c2.bump(10)
print(c.n)
c.nothing()
//== calls of plain variables
float step(float x, float k) { return x * 0.5 + k }
sum = 0
for (i = 0; i < 300; i += 1) {
    if ((i % 3) == 0) sum = step(sum, i) else sum += 1
}
float swap(float a, float b) { t = a a = b b = t return a - b }
p = 1
q = 5
r = swap(p, q)
float fib(float n) { if (n < 2) return n m = n - 1 k = n - 2 return fib(m) + fib(k) }
f10 = fib(q * 2)
float mixed(float a, string s, list l) { return a + len(s) + len(l) }
s = "abc"
l = {1, 2}
mx = mixed(p, s, l)
//-> sum
//-> {r, p, q, f10, mx}
//-> i
//== calls of plain variables of the wrong type
float two(float a, float b) { return a + b }
x = 1
y = "s"
z = two(x, x)
two(x, y)
//== calls of plain variables with too few
float two(float a, float b) { return a + b }
x = 1
z = two(x)
//-> z
//== calls of plain variables with too many
float two(float a, float b) { return a + b }
x = 1
z = two(x, x, x)
//== calls of plain variables into a method
struct Counter { float n, method float bump(float by) { this.n = this.n + by return this.n } }
struct Counter c
b = 2
c.bump(b)
c.bump(b)
//-> c.n
//== calls of plain variables that recurse without end
float down(float n) { m = n + 1 return down(m) }
v = 0
down(v)
//== the lines that a call of plain variables leaves to the code around it
float pair(float a, float b) { return a + b }
float use(float a, float b) {
    s = "text" *
        pair(a,
             b)
    t = pair(a, b) + "text"
    return pair(a,
                missing)
}
use(1, 2)
//== a call of plain variables refused over several lines
float pair(float a, string b) { return a }
float use(float a, float b) {
    return pair(a,
                b)
}
use(1, 2)
//== engine calls with handles, strings and a last list spread out
t = maketable("line", 8, 0, 0, 1, 1)
print(tablelen(t), tablemax(t * 2), tostring(max(1, {2, 7, 3})), max(2, {5, 1}))
print(maketable("literal", "nonorm", 3, 1, 2, 3))
t2 = maketable("literal", "nonorm", 0, {4, 5, 6})
print(tablelen(t2), tablemax(t2))
//== engine refuses a null handle
handle h
print(max(1, h))
//== engine refuses a nested list in the last list
print(max(1, {2, {3}}))
//== engine refuses a map in the last list
map m
print(max(1, {2, m}))
//== engine refuses a list that is not the last
print(max({1, 2}, 3))
print(max({"a", 2}, 3))
//== a returned value that is refused once it is made, in a call and in the call that returns it
string f() { l = {1, 2} return l["a"] = "text" }
string g() { return f() }
print("before")
s = g()
print("after")
//== calls in a function, refused after their arguments, name the line of the last, a number
float f() {
    handle h
    x = max(1,
            h,
            2)
    return x
}
float g() {
    n = len(1,
            2)
    return n
}
print(g())
print(f())
//== engine calls nested deeper than four, with arguments of every kind at each depth
t = maketable("line", 8, 0, 0, 1, 1)
f = "max"
print(max(1, max(2, max(3, max(4, max(5, tablelen(t), max(6, f(7, max(8, {tablemax(t) + 8, 2})))))))))
print(max(trunc(max(abs(-4.5), abs(max(-9, trunc(trunc(abs(-7.5))))))), {1, 2, max(3, {4, max(5, 6)})}))
print(tablelen(maketable("literal", "nonorm", 0, max(1, max(2, max(3, max(4, max(5, {6, 7}))))))))
print(tostring(max(1, max(2, max(3, max(4, max(5, 6)))))), type(maketable("wave", 8, "sine")))
//== engine calls nested as deep as calls may be pending, and one deeper
print(max(1, max(2, max(3, max(4, max(5, max(6, max(7, max(8, max(9, max(10, max(11, max(12, max(13, max(14, 15)))))))))))))))
print(max(1, max(2, max(3, max(4, max(5, max(6, max(7, max(8, max(9, max(10, max(11, max(12, max(13, max(14, max(15, 16))))))))))))))))
