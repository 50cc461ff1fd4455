"""gambix-cluster: the commands of gambix that read every game, run as tasks
on a Dask cluster, with the output and files of one machine."""
