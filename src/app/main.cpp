#include "app/Program.h"

int main(int argc, char** argv)
{
    return pictoday::RunPictoday(argc, argv);
}
