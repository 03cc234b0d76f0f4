//== a local that a global of the same name, made by the main score between two calls, then means
float f(float a) {
    s = a
    s += 1
    for (i = 0; i < 3; i += 1) { s += i }
    print(s, i)
    return s
}
print(f(1))
i = 10
s = "global"
print(f(2), s, i)
r = f(3)
r2 = s
s = {1, 2}
r3 = f(4)
//-> {r, r2, r3, s, i}
//== a local first assigned in a branch not taken reads the global of that name, or is not declared
float pick(float k) {
    if (k > 0) v = k
    return v
}
float braced(float k) {
    if (k > 0) { w = k print(w) }
    return k
}
print(pick(1), braced(2))
v = 7
print(pick(-1), pick(2), v)
r = pick(-1)
//-> {r, v}
float none(float k) {
    if (k > 0) u = k
    return u
}
print(none(1))
none(-1)
//== a local declared in a block is read there, and closes at the block's end
float blk(float n) {
    total = 0
    {
        w = n * 2
        total = w + 1
        print(w, total)
    }
    for (j = 0; j < n; j += 1) {
        z = j
        total += z
    }
    while (total < 100) { y = total total = y * 2 }
    return total
}
print(blk(3))
r = blk(3)
//-> r
float out(float n) {
    {
        w = n
    }
    return w
}
out(1)
//== a block's assignment finds a global made before the call, and the global keeps the value
float blk(float n) {
    {
        w = n
    }
    return w
}
w = 1
print(blk(5), w)
r = blk(6)
//-> {r, w}
//== locals of a function that calls itself keep each call's values
float fact(float n) {
    m = n
    if (m <= 1) return 1
    sub = fact(m - 1)
    return m * sub
}
float fib(float n) {
    if (n < 2) return n
    a = fib(n - 1)
    b = fib(n - 2)
    return a + b
}
float deep(float n) {
    inner = 0
    q = n * 10
    if (n > 0) {
        inner = deep(n - 1)
        print(n, inner, q)
    }
    return q + inner
}
print(fact(5), fib(6), deep(3))
x = 6
r = fact(x)
r2 = fib(x)
r3 = deep(x)
//-> {r, r2, r3}
//== a callee does not see its caller's locals
float inner() { return kk }
float outer() {
    kk = 5
    print(kk)
    return inner()
}
kk2 = 1
outer()
//== and finds the global of that name in their place
float inner() { return kk }
float outer() {
    kk = 5
    return inner()
}
kk = "global"
print(outer(), kk)
kk = 1
r = outer()
//-> {r, kk}
//== a local whose type changes, with the warnings it gives
float t(float a) {
    v = a
    v = "text"
    v += 1
    print(v)
    v = {1, 2}
    v += {3}
    print(v)
    v = a
    v = v + 1
    return v
}
print(t(1))
x = 2
r = t(x)
//-> r
float bad(float a) {
    v = "text"
    v = v * a
    return v
}
bad(2)
//== a local read before any assignment of it in the body is not declared
float early(float a) {
    b = c + a
    c = 1
    return b
}
early(1)
//== an assignment at the top of the body that a condition passes over declares nothing there
float skip(float k) {
    c = (k > 0 && (s = k))
    {
        s = 2
    }
    return s
}
print(skip(1))
skip(-1)
//== locals of a function without parameters, of a method, and a loop's counter, through calls of themselves
depth = 0
float count() {
    n = depth
    depth += 1
    got = 0
    for (k = 0; k < 2; k += 1) {
        if (depth < 3) got = got + count()
        got += k
    }
    print(n, k, got)
    return n + got
}
print(count())
struct Walker {
    float pace,
    method float walk(float steps) {
        far = 0
        for (s = 0; s < steps; s += 1) far += this.pace
        if (steps > 1) far = far + this.walk(steps - 1)
        return far + s
    }
}
struct Walker w = {2}
print(w.walk(3))
float twice(float x) { return x * 2 }
float apply(float x) {
    g = twice
    y = g(x)
    g = "text"
    return y
}
print(apply(4))
depth = 0
r = count()
r2 = w.walk(4)
r3 = apply(5)
//-> {r, r2, r3}
