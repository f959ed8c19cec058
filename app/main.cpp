// brontavel-player: the program whose copies carry films.
int main() { return 0; }
