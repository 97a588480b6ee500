"""The two ways a campaign command fails: a fault it names in one line (status 1), and a wrong
command line (status 2). Nothing else reaches the user as a traceback: the command line turns
an OSError into a Falha naming its file."""


class Falha(Exception):
    """A fault named in one line, status 1."""

    status = 1


class ErroDeUso(Falha):
    """A wrong command line, named in one line, status 2."""

    status = 2


class Parada(BaseException):
    """A catchable signal stopped the command: status 128 + its number. A BaseException, so
    that no `except Exception` takes it for a fault."""

    def __init__(self, numero):
        super().__init__(numero)
        self.numero = numero
