#include "app/app.h"

int main() { return vd::run_app(); }
