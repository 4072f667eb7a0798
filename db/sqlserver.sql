-- Tarvolin on SQL Server: what the program relies on beyond the tables of the
-- company database. db/schema.sql holds the same in SQLite's dialect.
--
-- One line per sequence of an accounting entry. Entry numbers are taken as
-- the highest booked plus one; when two stations take the same number at
-- once, this index refuses the second one's lines, whose posting is then
-- refused whole and reported (an entry number is never shared by two
-- documents). Lines with a blank part of the key are left out, as SQLite
-- leaves out keys holding NULL.
--
-- Lines already sharing a key stop the index from being created; they are
-- listed by
--   SELECT PERIODO, MES_OPERATIVO, TIPO_REG, [NUMERO ASIENTO], SECUENCIA, COUNT(*)
--   FROM MV_ASIENTOS GROUP BY PERIODO, MES_OPERATIVO, TIPO_REG, [NUMERO ASIENTO], SECUENCIA
--   HAVING COUNT(*) > 1

-- The index has a WHERE clause: SQL Server creates it, and later lets a
-- session write MV_ASIENTOS, only with these options set as here (the
-- program's ODBC sessions set them when they connect). ANSI_NULLS and
-- QUOTED_IDENTIFIER are read when a batch is parsed, hence the GO.
SET ANSI_NULLS ON;
SET ANSI_PADDING ON;
SET ANSI_WARNINGS ON;
SET ARITHABORT ON;
SET CONCAT_NULL_YIELDS_NULL ON;
SET QUOTED_IDENTIFIER ON;
SET NUMERIC_ROUNDABORT OFF;
GO

IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'UX_MV_ASIENTOS_LINEA' AND object_id = OBJECT_ID('MV_ASIENTOS'))
    CREATE UNIQUE INDEX UX_MV_ASIENTOS_LINEA
        ON MV_ASIENTOS (PERIODO, MES_OPERATIVO, TIPO_REG, [NUMERO ASIENTO], SECUENCIA)
        WHERE PERIODO IS NOT NULL AND MES_OPERATIVO IS NOT NULL AND TIPO_REG IS NOT NULL
          AND [NUMERO ASIENTO] IS NOT NULL AND SECUENCIA IS NOT NULL;
GO

-- A number of a document type without ranges is recorded nowhere: before a
-- posting stores one, it checks that no stock movement and no entry line of
-- the document holds it, reading them WITH (UPDLOCK, HOLDLOCK) so that the
-- key ranges it read stay locked until its transaction ends. Through these
-- two indexes it locks only the ranges of the document it checks; without
-- them the server locks whole tables until the posting commits, and every
-- posting of every station waits for it. Neither index is unique: stored
-- data may already repeat their keys.
--
-- The stock movements are written through V_MV_STOCK: the index goes on the
-- table itself, or, where V_MV_STOCK is a view, on the one table it reads
-- that holds the columns; a view over several such tables stops the script
-- with a message, and the index is then made by hand on the table the
-- postings write. An index of the same name that exists is left as it is.
CREATE PROCEDURE #tv_indice_del_comprobante
    @objeto sysname, @indice sysname, @columnas nvarchar(200), @columna1 sysname, @columna2 sysname
AS
BEGIN
    DECLARE @tabla int = OBJECT_ID(@objeto);
    IF OBJECTPROPERTY(@tabla, 'IsView') = 1
        SELECT @tabla = CASE WHEN COUNT(DISTINCT d.referenced_id) = 1 THEN MIN(d.referenced_id) END
        FROM sys.sql_expression_dependencies d
        WHERE d.referencing_id = OBJECT_ID(@objeto)
          AND OBJECTPROPERTY(d.referenced_id, 'IsUserTable') = 1
          AND COL_LENGTH(QUOTENAME(OBJECT_SCHEMA_NAME(d.referenced_id)) + '.' + QUOTENAME(OBJECT_NAME(d.referenced_id)),
                         @columna1) IS NOT NULL
          AND COL_LENGTH(QUOTENAME(OBJECT_SCHEMA_NAME(d.referenced_id)) + '.' + QUOTENAME(OBJECT_NAME(d.referenced_id)),
                         @columna2) IS NOT NULL;
    IF @tabla IS NULL OR OBJECTPROPERTY(@tabla, 'IsUserTable') <> 1
    BEGIN
        RAISERROR(N'No se creó el índice %s: cree en la tabla que lee %s un índice sobre (%s).', 16, 1,
                  @indice, @objeto, @columnas);
        RETURN;
    END;
    IF EXISTS (SELECT * FROM sys.indexes WHERE object_id = @tabla AND name = @indice) RETURN;
    DECLARE @sql nvarchar(max) = N'CREATE INDEX ' + QUOTENAME(@indice) + N' ON '
        + QUOTENAME(OBJECT_SCHEMA_NAME(@tabla)) + N'.' + QUOTENAME(OBJECT_NAME(@tabla)) + N' (' + @columnas + N')';
    EXEC sp_executesql @sql;
END;
GO

EXEC #tv_indice_del_comprobante 'V_MV_STOCK', 'IX_V_MV_STOCK_CPTE', 'TC, IDCOMPROBANTE', 'TC', 'IDCOMPROBANTE';
EXEC #tv_indice_del_comprobante 'MV_ASIENTOS', 'IX_MV_ASIENTOS_CPTE', 'TC, SUCURSAL, NUMERO, LETRA', 'TC', 'NUMERO';
DROP PROCEDURE #tv_indice_del_comprobante;
GO
