// Never run: linked with every object of one folder's library to prove that the library and what it
// may use define every symbol it calls.
int main() {
    return 0;
}
