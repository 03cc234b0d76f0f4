// Keeps this layer buildable until its first source file arrives.
