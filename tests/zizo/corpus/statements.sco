//== assignment and declarations
x = 1
y = x = x + 2
print(x, y)
float a, b
string s
list l
map m
handle h
mfunction f
print(a, b, s, l, m, h, f, type(s), type(l), type(m), type(h), type(f))
float a
{
    float a
    a = 5
    print(a)
}
print(a)
z = nothing_here()
print(z, type(z))
q = 3
q = nothing_here()
print(q)
ar = $foo
print(ar)
//== blocks and scopes
g = 1
{
    g = 2
    inner = 3
    float d
    d = 4
    print(g, inner, d)
}
print(g, inner)
float fn() {
    g = 10
    made = 7
    {
        made2 = 8
        float deep
        deep = 9
        print(made, made2, deep)
    }
    return made
}
print(fn(), g)
float ret_in_loop(float n) {
    i = 0
    while (i < 100) {
        {
            if (i == n) return i * 10
        }
        i += 1
    }
    return -1
}
print(ret_in_loop(4), ret_in_loop(200))
print(type(made))
//== if and else
for (i = 0; i < 6; i += 1) {
    if (i % 3) == 0 print(i, "three")
    else if (i == 4) print(i, "four")
    else print(i, "other")
}
if 0 print("no")
if "" print("empty string is true")
if {} print("empty list is true")
float undef
if undef print("no") else print("declared and unassigned is false")
if nothing_here() print("no") else print("void is false")
if (1 < 2 && 2 < 3 || 0) print("and or")
if not 0 print("not")
n = 0
while n < 10 {
    if (n % 2) == 0 print(n, "even") else print(n, "odd")
    n += 5
}
for (t = 0; t < 1; t += 0.25) print(t)
for (k = 10; k > 0; k -= 3) print(k)
for (k = 0; k < 3; ++k) print(k)
for (k = 3; k > 0; --k) print(k)
for (k = 1; k < 100; k *= 3) print(k)
for (k = 100; k > 1; k /= 4) print(k)
w = "a"
while w != "aaaa" w = w + "a"
print(w)
//== loop step on a variable that changes type
for (i = 0; i < 3; i += 1) {
    print(i)
    if (i == 1) i = "x"
}
print(i)
c = 0
for (j = 0; j < 2; j += 1) { c += 1; if (c > 5) j = {} }
print(c, j)
v = 0
if 0 v = 1 else v += "s"
print(v)
s = "str"
if (s < 3) print("less") else print("compare warns")
s = 9
for (s = "a"; s < 3; s += 1) print(s)
//== struct definitions, methods and this
struct Voice {
    float time,
    list pitches,
    method float rest(float beats) {
        this.time = this.time + beats
        return this.time
    }
}
struct Voice alto = {0, {8.00, 8.02}}
struct Voice bass
bass.pitches = alto.pitches - 1
bass.rest(2)
print(bass, alto)
print(bass.rest(1.5), bass.time, alto.rest(4))
struct Pair { float a, string b }
struct Pair p = {1, "x", 3}
print(p, p.a, p.b, len(p))
struct Holder { struct Pair inner, float n }
struct Holder hold
hold.n = 4
print(hold.n)
struct Pair p2, p3
p2.a = 7
print(p2, p3)
struct Point { float x, float y, method float sum() { return this.x + this.y }, method float scale(float k) { this.x = this.x * k; return this.sum() } }
struct Point pt = {3, 4}
print(pt.sum(), pt.scale(2), pt)
m = pt.sum
print(type(m))
//== function definitions and values
float twice(float v) { return v * 2 }
print(twice(4))
f = twice
print(f(5), type(f))
float apply(mfunction fun, float v) { return fun(v) }
print(apply(twice, 6))
float twice(float v) { return v * 3 }
print(twice(4), f(4))
list mk() { return {1, 2} }
ml = mk()
print(ml, ml[0])
string greet(string who) { return "hi " + who }
print(greet("you"))
map mm() { map r r["k"] = 1 return r }
print(mm())
float noargs() { return 42 }
print(noargs(1, 2, 3))
float count(float n) { if (n <= 0) return 0 return n + count(n - 1) }
print(count(10))
//-> count(10)
//-> twice(4)
//== lines of messages inside functions
float two(float a, float b) { return a }
float f(float n) {
    s = "str"
    a = (s
        <
        n)
    l = {1}
    c = l
      * "x"
    if (s
        < 3) a = 1
    if ((s %
       2) ==
       1) a = 1
    while (s <
       n) a = 2
    for (i = s; i <
        1; i += 1) a = 3
    n +=
       s
    n -=
       1
    t = len(
       1, 2)
    m = (n %
        3 == 1)
    u = two(
       n)
    v = two(n,
       t)
    if (n
       - 1 > 0) a = 4
    return a
}
f(4)
f(5)
//== lines of an error in a condition inside a function
float f(float n) {
    z = 0
    if ((n
        %
        z) == 1) return 1
    return 0
}
f(4)
//== lines of an error in a condition on a written divisor inside a function
float f(float n) {
    if ((n
        %
        0) == 1) return 1
    return 0
}
f(4)
//== lines of an error in a loop's condition inside a function
float f(float n) {
    for (i = 0; (i
        %
        0.5) <
        n; i += 1) n = 0
    return 0
}
f(4)
