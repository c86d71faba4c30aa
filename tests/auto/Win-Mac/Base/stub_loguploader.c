/* Stands in for the log uploader that the log starts: it only leaves a mark. */
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    const char *scratch = getenv("LS_TEST_SCRATCH");
    char path[4096];
    FILE *file;
    if (!scratch)
        return 1;
    snprintf(path, sizeof(path), "%s/loguploader-started", scratch);
    file = fopen(path, "w");
    if (!file)
        return 1;
    fclose(file);
    return 0;
}
