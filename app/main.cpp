#include "shell/zel_app.h"

int main(int argc, char** argv)
{
    return zel::RunZelWindow(argc, argv);
}
