/* Stands in for the client the updater starts: records its folder and arguments in
 * the file named by LS_CLIENT_RECORD, one per line, and leaves. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const char *record = getenv("LS_CLIENT_RECORD");
    char partial[4096];
    char cwd[4096];
    FILE *file;
    int i;
    if (!record || !getcwd(cwd, sizeof(cwd)))
        return 1;
    snprintf(partial, sizeof(partial), "%s.part", record);
    file = fopen(partial, "w");
    if (!file)
        return 1;
    fprintf(file, "%s\n", cwd);
    for (i = 1; i < argc; ++i)
        fprintf(file, "%s\n", argv[i]);
    fclose(file);
    /* The record appears whole or not at all. */
    return rename(partial, record) == 0 ? 0 : 1;
}
