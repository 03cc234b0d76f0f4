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
