// Nothing runs: linking the folder's library whole into this program is the check.
int main() { return 0; }
