//== print
print(1, "a", {1, 2}, nothing(), {}, {"s", {}})
print(0.1, 1 / 3, 123456789012345, 1.e-20, -0)
set_option("print_list_limit = 2")
print({1, 2, 3}, {1, 2})
struct S { float a, string b }
struct S s = {1, "x"}
print(s)
map m
m["k"] = {1}
print(m)
print()
//== printf
printf("%d items\n", 3.9)
printf("%f|%s|%l|%t|%z|%z\n", 1.5, "str", {1, {2}}, {}, "q", {3})
printf('tab\tquote\"x')
printf("apos\'x\n")
printf("no line end")
printf("%f", "s")
printf("%q")
printf("%d")
printf("%")
printf("\x")
printf("end\\")
printf(3)
r = printf("ok\n")
r2 = printf("%d", "x")
print(r, r2)
printf("%d %d\n", 1.e10, -2.5)
//== len, interp, index, contains, type, tostring
print(len("abc"), len(1), len({}), len({1, 2}), len(), len(1, 2), len(nothing()))
string es
list el
map em
print(len(es), len(el), len(em))
float fu() { return 1 }
print(len(fu))
struct S { float a }
struct S s
print(len(s))
print(interp({0, 10, 20}, 0.75), interp({0, 10, 20}, 0.5), interp({0, 10}, 2), interp({}, 0.5), interp({5}, 0.3), interp({0, 10}, -1))
print(interp(1, 2), interp({1}), interp({1, 2}, "x"), interp({"a", 1}, 0.5), interp({1, 2}, nothing()))
print(index({1, "a", 2}, "a"), index({1, 2}, 2.0000000001), index({1, 2}, 2), index(1, 2), index({1}), index({1}, nothing()))
l = {9}
print(index({l, 1}, l), index({{9}}, l))
print(contains({1, 2}, 3), contains({1, 2}, 2), contains(1, 2), contains({1}), contains({1}, nothing()))
print(type(1), type("s"), type({}), type(em), type(s), type(fu), type(), type(nothing()), type(maketable("wave", 8, "sine")))
print(tostring(1.5), tostring(1.e20), tostring(1 / 3), tostring("s"), tostring(), tostring(1, 2))
t = tostring(2) + "x"
print(t)
