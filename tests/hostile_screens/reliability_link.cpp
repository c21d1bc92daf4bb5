// The hostile catalogue and the SDL session of the reliability tests are shared with this program.
#include "reliability/hostile_catalogue.cpp"
#include "reliability/play_tree.cpp"
