/* A stand-in for the game's executable: what Windows reads of it is its machine and manifest. */
int main(void) {
    return 0;
}
