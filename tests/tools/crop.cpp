// Cuts a rectangle out of a PNG: crop IN OUT X Y W H. For the docs' screenshots.
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: crop IN OUT X Y W H\n");
        return 2;
    }
    const QImage in(QString::fromLocal8Bit(argv[1]));
    const QImage out = in.copy(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                               std::atoi(argv[6]));
    return !in.isNull() && out.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
