// The program: the dialogue, and its status once it ends.
#include "bias.h"

int main() { return dialogue(); }
