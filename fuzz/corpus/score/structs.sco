float fib(float n) { if n < 2 return n return fib(n - 1) + fib(n - 2) }
struct P { float x, list l, mfunction f, struct P next,
    method float add(float d) { return this.x = this.f(d) } }
struct P p p.f = fib p.next = p p.l[1] = p
struct Q { string s } struct Q q = {"print"} q.s(p.next.add(4))
