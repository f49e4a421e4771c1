// Only here to precompile headers that many tests share (tests/CMakeLists.txt).
int main() { return 0; }
