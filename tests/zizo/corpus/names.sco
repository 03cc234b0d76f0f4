//== a block's local hides a global only from its declaration on
x = 1
{
    print(x)
    float x
    x = 2
    print(x)
}
print(x)
//== an unbraced loop body declares what its condition reads
i = 5
{
    for (n = 0; n < 2 && i > 0; n += 1) float i
    print(i, n)
}
print(i)
//== a function's assignment makes a local until a global has the name
float f() { y = 3 return y }
print(f())
y = 10
print(f(), y)
//== a global read by a function may be declared after the function
float g() { return late * 2 }
late = 4
print(g())
late = "s"
print(g())
//== a global that no one declares
float h() { return missing }
h()
//== a read in the main score of a global that no one declares
print(nowhere + 1)
//== a block in a function declares a name that a global has
z = 1
float k() {
    w = z
    {
        float z
        z = 5
        w = w + z
    }
    return w + z
}
print(k(), z)
//== a parameter hides a global, and a block's local hides the parameter
a = 1
float p(float a) {
    {
        float a
        a = 7
        print(a)
    }
    return a
}
print(p(2), a)
//== a method reads its this, its parameters and a global
struct P { float v, method float get(float by) { return this.v + by + bias } }
bias = 1
struct P q = {2}
print(q.get(10))
//== a callee is found by its name when it is called
float call() { return later() }
float later() { return 2 }
print(call())
float later() { return 3 }
print(call())
//== a callee that is a variable of the main score, changed between calls
float one() { return 1 }
float two() { return 2 }
fn = one
print(fn())
fn = two
print(fn())
//== a global read in a loop changes type
t = 0
for (j = 0; j < 3; j += 1) { print(t < 1) t = "now a string" }
//== an assignment of the main score after a block's local of its name has closed
{
    float v
    v = 1
    print(v)
}
v = "now a global"
print(v)
v = 3
print(v)
//== a call of plain variables into a function of numbers alone with a global that no one declares
float step(float x, float k) { return x * 0.5 + k }
n = 1
print(step(n,
           nowhere))
//== and with a local of a string, over two lines
float step(float x, float k) { return x * 0.5 + k }
float f(float x) {
    t = "a"
    return step(x,
                t)
}
print(f(1))
//== a loop in place on a global that no one declares
for (i = 0; i < nowhere; i += 1) print(i)
//== a branch in place on a global that no one declares
if ((nowhere % 3) == 0) print(1)
//== a step in place of a global that no one declares
nowhere += 1
//== a step and a comparison in place of a local and a parameter that hold strings
float f(float x) {
    t = "a"
    t +=
      1
    for (i = 0;
         i < t;
         i += 1) print(i)
    x = "s"
    x -=
      2
    if ((x
         % 2) == 0) print("even")
    else print("odd")
    return 0
}
f(1)
//== a block of a function closes what an assignment in it declares, unless the body's top has given the name a variable first
float tally(float n) {
    total = 0
    for (k = 0; k < n; k += 1) {
        total += k
        {
            total = total + 1
            step = k * 2
        }
        total = total + step
    }
    return total
}
print(tally(3))
//== and where an assignment at the top comes after the block, the block's variable is its own
float later() {
    {
        v = 1
        print(v)
    }
    v = "after"
    {
        v = 2
    }
    print(v)
    return v
}
print(later())
//== a block of a function whose name the top gave a global assigns the global
shared = 1
float bump() {
    shared = 5
    for (j = 0; j < 2; j += 1) {
        shared = shared + 1
    }
    return shared
}
print(bump(), shared)
//== a block inside a branch, and in a function defined in a block, declares its own
float branch(float c) {
    if (c) {
        inner = 3
    } else {
        inner = 4
    }
    inner = 9
    {
        inner = inner + 1
    }
    return inner
}
print(branch(1), branch(0))
{
    float nested() {
        q = 1
        {
            q = 2
            r = 3
        }
        return q + r
    }
}
