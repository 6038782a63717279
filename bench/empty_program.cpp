// The baseline of the whole-process comparison: a C++ program that does
// nothing, built with the same compiler and flags as the self-check.
int main() {}
