//== a comparison in place names the line of the variable it cannot find
float f() {
    if ((missing
         * 3) ==
        0) print("never")
    return 0
}
f()
//== and so does a plain comparison
float f() {
    while (missing
           <
           1) print("never")
    return 0
}
f()
//== a remainder by 0 in a comparison names the line of the divisor
float f() {
    x = 5
    if ((x
         %
         0) ==
        1) print("never")
    return 0
}
f()
//== a comparison of a variable that holds no number is left to its nodes
float f() {
    s = "a"
    if ((s
         % 3) ==
        0) print("zero")
    else print("not")
    while ((s
            + 1) <
           2) s = 5
    return 0
}
f()
//== a comparison or a step in place leaves no line that a later message names
float f() {
    n = 1
    s = "a"
    for (i = 0;
         i <
         2;
         i +=
           1) {
        if ((i
             % 2) ==
            0) n = "x"
        else s -=
               1
        n = 1
    }
    if (i
        > 1) print(s)
    while (i
           > 5) i -= 1
    return s
}
float h() {
    y = 2
    return y *
           f()
}
h()
print(f() +
      "b")
//== an operator names the line of its right operand, and an inner one the line of its own
float f(float x, float k) {
    s = "a"
    t = s
        * 0.5
        + k
    u = x
        * s
    v = (x
         * 0.5) +
        s
    s +=
        x
    w = ((s
          - 1)
         < 3)
    z = missing
        + 1
    return 0
}
f(1, 2)
//== a remainder in a comparison by a divisor without a whole part names the line of the divisor
float f(float d) {
    x = 5
    if ((x
         %
         0.5) ==
        1) print("never")
    return 0
}
f(1)
//== and so it does in a loop, for a negative divisor
float g() {
    x = 5
    while ((x
            %
            -0.75) <
           1) x = 1
    return 0
}
g()
//== an assignment in the main score leaves no line that a callee names
s = "text"
float complains() {
    if ((s
         % 3) ==
        0) print("zero")
    return 1 + missing
}
x = 1
y = s
    + 1
if ((t =
     s) ==
    0) print("zero")
z =
    complains()
//== an if whose condition or else step cannot be read in place names the lines that any if would
n = 0
t = "x"
big = 5.e9
for (i = 0; i < 4; i += 1) {
    if ((i
         % 2) ==
        0) n += 1
    else t +=
           1
    if ((big
         % 7) ==
        2) n += 10
    else n +=
           100
    if ((t
         % 3) ==
        0) print("string")
    else n +=
           1000
}
print(n, t)
float f(float x) {
    local = 0
    s = "y"
    for (k = 0; k < 3; k += 1) {
        if ((x
             % 3) ==
            0) local += 1
        else s +=
               1
        if ((local
             % 2) !=
            0) local += 2
        else local +=
                   4
    }
    if ((local
         % 5) <
        100) print(local, s)
    else missing +=
             1
    if ((local
         % 5) >
        100) print(local, s)
    else missing +=
             1
    return local
}
f(2)
f(3)
//== a negated number as an operand or a step names the lines that it always has
float f() {
    s = "a"
    n = 0
    for (i = 0; i < 3; i -=
                         -1) {
        s -=
            -1
        t = s
            * -2
        u = -3 *
            s
        n +=
            -0.5
    }
    print(i, n, -0, 1 / -0, -7 % -2, 2 ^ -1, i - -1, -i)
    x = 5
    if ((x
         %
         -0.5) == 0) print("never")
    return 0
}
f()
//== calls in place in the main score leave no line that a later callee names
s = "text"
float two(float a, float b) { return a + b }
float words(string a, float b) { return len(a) + b }
float scoped(float a) { q = a return q }
float complains() {
    if ((s
         % 3) ==
        0) print("zero")
    return 1 + missing
}
x = 1
r = two(x,
        x)
two(x,
    x)
r2 = words(s,
           x)
r3 = scoped(x)
print(r, r2, r3)
for (i = 0; i < 3; i += 1) {
    r = two(r,
            i)
}
if (r > 0) r2 = words(s,
                      r)
z = two(x,
        x) + complains()
//== a call without arguments in a function names its own line where the calls pending are too many
float z() {
    return z(
    )
}
float f() {
    x = 1
    return z()
}
f()
//== and so does a body without parameters that does not return at once
float z() {
    y = 1 *
        "s"
    z(
    )
    return 0
}
z()
//== a call without arguments of a callee found by a subscript names the callee's line
float a() {
    return 1 *
           "s"
}
float f() {
    l = {a}
    x = l[0]()
    m = {a}
    return m[
      0](
      )
}
f()
//== a call in place whose argument has another type reads it again on the call's line
float g(float x) { return x }
float f() {
    s = "t"
    return g(
       s)
}
f()
//== and a call within the body, which takes the list, where the calls pending are too many
float g(float x) {
    y = x
    return g(
        x)
}
g(1)
//== a function without parameters given arguments, and a call whose value is read after it
float g() {
    if (0 < 1) x = 1 *
                   "s"
    return 0
}
float k(float a) { return a }
float f(float n) {
    s = "x"
    y = g(n,
          n)
    w = s * k(
        n)
    v = s * k(n) *
        k(
          n)
    return g(n, k(n))
}
f(1)
g(1,
  2)
//== built-ins and values that are no function, called without arguments in a function
float f(float n) {
    x = len(
        1)
    y = len(
        {})
    z = len()
    v = 3
    v(
      n)
    w = v()
    return error()
}
f(1)
//== a value returned is refused on the line of what it reads
s = "str"
float f(float x, float k) {
    return x *
        0.5 *
        s
}
float g(float x, float k) {
    return x %
        k
}
float h(float x) {
    return x +
        missing
}
print(f(1, 2))
print(g(5, 2))
print(h(1))
//== a call in place refused for the calls pending names its own line, not that of the list around it
float z() { return 1 }
float f() {
    x = {{{{{{{{{{{{{{
        z(
        )}}}}}}}}}}}}}}
    return 0
}
f()
//== a call within its own body without arguments leaves its own line for what reads it after
float z() {
    if (k > 0) {
        k -= 1
        return "s" *
               z(
               )
    }
    return 1
}
k = 2
z()
//== what a call leaves is named by an operator, a compound assignment, a subscript, a list and a logical after it
float g(float a) {
    b = a
    c = "x"
    return b
}
float h() {
    q = 2
    return q
}
float f() {
    s = "s"
    l = {1, 2}
    a = 1
    t = s -
        g(1)
    t = "s" *
        h()
    s +=
       g(1)
    x = l[
      g(5)]
    l[-1] =
      g(5)
    l[2.5] = 1 +
      h()
    t = "s" - {1,
      g(1)}
    t = s - (a and
        g(1))
    t = s - (g(0) or
        0)
    t = s - (g(0) and
        h())
    t = s - (!
      g(1))
    return 0
}
f()
//== what a call leaves through a callee that calls, returns or calls itself, or opens a scope
float g(float a) {
    b = a
    c = "x"
    return b
}
float h() {
    q = 2
    return q
}
float k(float a) {
    v = g(a)
    return g(v)
}
float r() {
    return "a" -
      g(1)
}
float sc(float a) {
    float q
    q = a
    return q
}
float sn() {
    float q
    q = 3
    return q
}
float d(float n) {
    s = "s"
    if (n > 0) {
        t = s -
          d(n - 1)
    }
    return n
}
float f() {
    s = "s"
    x = 1
    fs = {g, h}
    t = s -
        k(1)
    t = s - k(
        2)
    t = "b" -
      r()
    t = s -
      sc(x)
    t = s -
      sn()
    y = "a" - fs[
      1]()
    d(2)
    return 0
}
f()
//== an argument of the engine that a call gives is refused on the line that the call leaves
float h() {
    q = 2
    return q
}
float f() {
    l = {1, {2}}
    maketable("literal", 10, l,
       h())
    return 0
}
f()
//== a built-in's message after a call names the line that the call leaves
string str() {
    w = "x"
    return w
}
float f() {
    error(
       str())
    return 0
}
f()
//== a struct's initializer ending in a call is refused on the line that the call leaves
struct P { float v, string name }
float g(float a) {
    b = a
    return b
}
float f() {
    struct P p = { 1,
       g(1) }
    return 0
}
f()
//== an assignment in a function names its line after a call, as an operand, an index, and where its variable changes type
float g(float a) {
    b = a
    c = "x"
    return b
}
float f() {
    s = "s"
    y = 0
    k = 0
    t = s - (y =
       g(1))
    l = {1}
    w = l[k =
       3]
    s = 1
    s =
      "x"
    t = (s =
      2)
    u = "a" - (s =
      "b")
    v = s - (s
      = g(2))
    return 0
}
f()
//== a logical whose operands leave different lines names the line of the one that ran last, also as a call's last argument
float g(float a) {
    b = a
    c = "x"
    return b
}
float h() {
    q = 2
    return q
}
float f() {
    s = "s"
    a = 1
    b = 0
    t = s - (b and
       g(1))
    t = s - (a and
       g(1))
    t = s - g(a and
       b)
    t = s - h(a and
       b)
    t = s - h(b or
       g(0))
    return 0
}
f()
//== a number as the last argument leaves its line to what the call does after its arguments
float g(float a) {
    b = a
    c = "x"
    return b
}
float none() {
    q = "a" - 1
    return 0
}
float f() {
    l = {1, {2}}
    t = "s" - none(g(1),
       2)
    t = "s" - g(
       3)
    t = "s" - none(1,
       2)
    maketable("literal", g(1), l,
       3)
    return 0
}
f()
//== a built-in called without arguments names the line of its name
float f() {
    x = 1
    y =
      len(
    )
    printf("%d\n",
           x)
    len()
    return y
}
f()
//== a list refused at the call limit names its own line
float f(float n) {
    if (n > 0) {
        return {1,
                f(n - 1)}
    }
    return 0
}
print({f(20)})
//== a call without arguments refused at the call limit names the line of its name
float g() {
    x = 1
    w =
      g(
    )
    return 0
}
g()
//== a variable that holds no function, called without arguments, names the call's line
float f() {
    x = 3
    y = 1
    w =
      x(
    )
    return 1
}
f()
//== a parameter that is not given names its own line
float f(float a,
        float b,
        string c) {
    return a
}
float g() {
    x = 1
    f(1
    )
    f(
    )
    return 1
}
g()
//== too many arguments name the line of the first parameter
float f(float a,
        float b) {
    return a
}
float g() {
    x = 1
    f(1,
      2,
      3)
    return 1
}
g()
//== an argument of the wrong type names the line of its parameter
float f(float a,
        string c) {
    return a
}
float g() {
    x = 1
    f(x,
      x)
    return 1
}
g()
//== a parameter of a struct type that is not defined names its line
float s(float w,
        struct Q q) {
    return 1
}
float t() {
    y = 1
    s(1,
      2)
    return 1
}
t()
//== a parameter named twice names the line of the second
float d(float a,
        float a) {
    return a
}
float u() {
    z = 3
    d(1,
      2)
    return 1
}
u()
//== bodies too tall for the call limit name the line of the last parameter, or the call's
float k(float n,
        float m) {
    v = 1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
    y = n - 1
    k(y,
      m)
    return 0
}
float kk() {
    v = 1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
    z = 2
    kk(
    )
    return 0
}
float run() {
    w = k(20, 1)
    return 0
}
run()
//== and so do bodies too tall without parameters
float kk() {
    v = 1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
    z = 2
    w =
      kk(
    )
    return 0
}
kk()
//== a callee found by a subscript whose index calls a function names the line that the index leaves
float g(float n) {
    return n
}
float f() {
    a = {1, 2}
    x = 0
    w =
      a[g(0
      )](
      )
    return 1
}
f()
//== numbers and variables that an operator or a compound assignment reads in place name their lines after it
float f() {
    s = "abc"
    x = 7
    y = 5 -
       s
    y = x -
       s
    y = (s <
       3)
    y = (x % 3) -
       s
    y = s -
       "q" +
       1
    s +=
       1
    s -=
       x
    ++s
    for (i = 0; i < 2; s +=
        1) { i += 1 }
    return s -
       2
}
f()
//== a remainder by a variable that holds 0 names the divisor's line
float h(float z) {
    x = 7
    return x %
       z
}
h(0)
//== declarations name their own lines, and a struct's what its initializer leaves
struct P { float x, float y }
float f() {
    float a
    float b,
       b
    struct P p
    struct P p
    struct P q = {1,
       2}
    struct P q = {1,
       "b"}
    return 0
}
f()
//== a list refused for the calls and lists pending names its own line, not that of a call in it
float r(float n) {
    x = 1
    l = {
       {
          {x, r(n + 1)
          }
       }
    }
    return 0
}
r(0)
//== a struct defined in a function is refused on its own line
float f() {
    struct Q { float y }
    return 0
}
f()
